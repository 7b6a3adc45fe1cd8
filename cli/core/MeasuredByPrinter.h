#pragma once

// A stand-in for a printer during a job that is not sent to it: the real printer answers every
// measurement (sizes, widths, heights, scale conversions, the measuring hint for one paragraph)
// and keeps the font and the orientation, so the layout on the stand-in breaks lines and pages
// exactly where the paper would. Position, colour and copies stay with the stand-in: nothing is
// drawn on the printer and no job is started. Subclasses decide what output does.

#include <memory>

#include "surface/Surface.h"

namespace impaginatore::cli {

class MeasuredByPrinter : public Surface {
  public:
    explicit MeasuredByPrinter(std::shared_ptr<Surface> printer)
        : printer_(std::move(printer)),
          foreColor_(printer_->ForeColor()),
          copies_(printer_->Copies()) {}

    float CurrentX() const override { return currentX_; }
    void SetCurrentX(float x) override { currentX_ = x; }
    float CurrentY() const override { return currentY_; }
    void SetCurrentY(float y) override { currentY_ = y; }
    float ScaleWidth() const override { return printer_->ScaleWidth(); }
    float ScaleHeight() const override { return printer_->ScaleHeight(); }
    int ScaleMode() const override { return printer_->ScaleMode(); }
    float TextWidth(std::u32string_view text) override { return printer_->TextWidth(text); }
    float TextHeight(std::u32string_view text) override { return printer_->TextHeight(text); }
    void BeginMeasuring(std::u32string_view text) override { printer_->BeginMeasuring(text); }
    void EndMeasuring() noexcept override { printer_->EndMeasuring(); }
    float ScaleX(float value, std::optional<int> from, std::optional<int> to) override {
        return printer_->ScaleX(value, from, to);
    }
    float ScaleY(float value, std::optional<int> from, std::optional<int> to) override {
        return printer_->ScaleY(value, from, to);
    }
    std::shared_ptr<StdFont> Font() const override { return printer_->Font(); }
    void SetFont(std::shared_ptr<StdFont> font) override { printer_->SetFont(std::move(font)); }
    int32_t ForeColor() const override { return foreColor_; }
    void SetForeColor(int32_t colour) override { foreColor_ = colour; }
    int16_t Orientation() const override { return printer_->Orientation(); }
    void SetOrientation(int16_t orientation) override { printer_->SetOrientation(orientation); }
    int16_t Copies() const override { return copies_; }
    void SetCopies(int16_t copies) override { copies_ = copies; }
    std::string DeviceName() const override { return printer_->DeviceName(); }

  protected:
    double PixelsPerInch() const override { return 1440; }  // unused: ScaleX/Y are forwarded

    // Moves as the printer's Print does: one line of the text's height down, to the left edge.
    void AdvanceLine(std::u32string_view text) {
        currentY_ += printer_->TextHeight(text);
        currentX_ = 0;
    }
    void MoveToPageTop() { currentX_ = 0, currentY_ = 0; }
    Surface& Printer() const { return *printer_; }

  private:
    std::shared_ptr<Surface> printer_;
    float currentX_ = 0;
    float currentY_ = 0;
    int32_t foreColor_ = 0;
    int16_t copies_ = 1;
};

}  // namespace impaginatore::cli
