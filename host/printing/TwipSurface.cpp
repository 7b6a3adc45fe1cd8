/*
 * Hands the current font to the metrics at every call; they rebuild when it is another object or
 * its revision has changed.
 */
#include "host/printing/TwipSurface.h"

#include <string>

#include "host/printing/FontConversion.h"
#include "surface/HostError.h"

namespace impaginatore::host {

TwipSurface::TwipSurface(const char* kind) : SurfaceBase(NewDefaultStdFont()), kind_(kind) {}

float TwipSurface::TextWidth(std::u32string_view text) {
    return metrics_.TextWidth(CurrentFont(), text);
}

float TwipSurface::TextHeight(std::u32string_view) {
    return metrics_.LineSpacing(CurrentFont());
}

void TwipSurface::SetFont(std::shared_ptr<StdFont> font) {
    // Checked before the base class gets it: a refused call leaves the current font in place, and
    // the metrics read the font's revision without a null test.
    if (!font) {
        throw HostError(ErrorCode::InvalidArgument,
                        std::string(kind_) + " needs a font object, not nothing");
    }
    SurfaceBase::SetFont(std::move(font));
}

void TwipSurface::AdvanceLine() {
    MoveToNextLine(metrics_.LineSpacing(CurrentFont()));
}

}  // namespace impaginatore::host
