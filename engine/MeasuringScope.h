#pragma once

#include <string_view>

#include "surface/Surface.h"

namespace impaginatore {

// Announces to the surface the text whose views the engine is about to measure, and withdraws
// it when the scope ends, also when a surface call raises an error. `text` must outlive the
// scope. A surface that ignores the hint measures as it always does.
class MeasuringScope {
  public:
    MeasuringScope(Surface& surface, std::u32string_view text) : surface_(surface) {
        surface_.BeginMeasuring(text);
    }
    ~MeasuringScope() { surface_.EndMeasuring(); }
    MeasuringScope(const MeasuringScope&) = delete;
    MeasuringScope& operator=(const MeasuringScope&) = delete;

  private:
    Surface& surface_;
};

}  // namespace impaginatore
