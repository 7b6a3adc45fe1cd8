#pragma once

// What a surface that draws lines keeps for itself: the current position, the font and the
// colour, with the move to the next line that Print makes. The printers, the picture boxes and
// the stand-ins for a printer all keep exactly this; they differ in how they measure and draw.

#include <cstdint>
#include <memory>

#include <impaginatore/surface/Surface.h>

namespace impaginatore {

class SurfaceBase : public Surface {
  public:
    float CurrentX() const override { return currentX_; }
    void SetCurrentX(float x) override { currentX_ = x; }
    float CurrentY() const override { return currentY_; }
    void SetCurrentY(float y) override { currentY_ = y; }

    // The font object is kept by reference: later text uses it as it is then. A surface that
    // cannot measure without a font refuses a null one in its override, before storing it here.
    std::shared_ptr<StdFont> Font() const override { return font_; }
    void SetFont(std::shared_ptr<StdFont> font) override { font_ = std::move(font); }
    int32_t ForeColor() const override { return foreColor_; }
    void SetForeColor(int32_t colour) override { foreColor_ = colour; }

  protected:
    explicit SurfaceBase(std::shared_ptr<StdFont> font = nullptr, int32_t colour = 0)
        : font_(std::move(font)), foreColor_(colour) {}

    // The font without a count of its own, for measuring many times in a row.
    const std::shared_ptr<StdFont>& CurrentFont() const { return font_; }

    // Where Print leaves the position: `lineHeight` further down, at the left edge.
    void MoveToNextLine(float lineHeight) {
        currentY_ += lineHeight;
        currentX_ = 0;
    }
    // Where a new page, or the end of a job, leaves it: the top-left corner.
    void MoveToPageTop() {
        currentX_ = 0;
        currentY_ = 0;
    }

  private:
    float currentX_ = 0;
    float currentY_ = 0;
    std::shared_ptr<StdFont> font_;
    int32_t foreColor_ = 0;
};

}  // namespace impaginatore
