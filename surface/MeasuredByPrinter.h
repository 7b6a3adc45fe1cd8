#pragma once

// A stand-in for a printer during a job that is not sent to it (a dry run that counts pages, a
// preview): the real printer answers every measurement (sizes, widths, heights, scale
// conversions, the measuring hint for one paragraph, the prefixes that fit a line) and keeps
// the font and the orientation, so the layout on the stand-in breaks lines and pages exactly
// where the paper would. Position, colour and copies stay with the stand-in: nothing is drawn
// on the printer and no job is started. Subclasses decide what output does.

#include <memory>

#include <impaginatore/surface/SurfaceBase.h>

namespace impaginatore {

class MeasuredByPrinter : public SurfaceBase {
  public:
    explicit MeasuredByPrinter(std::shared_ptr<Surface> printer)
        : SurfaceBase(printer->Font(), printer->ForeColor()),
          printer_(std::move(printer)),
          copies_(printer_->Copies()) {}

    float ScaleWidth() const override { return printer_->ScaleWidth(); }
    float ScaleHeight() const override { return printer_->ScaleHeight(); }
    int ScaleMode() const override { return printer_->ScaleMode(); }
    float TextWidth(std::u32string_view text) override { return printer_->TextWidth(text); }
    float TextHeight(std::u32string_view text) override { return printer_->TextHeight(text); }
    void BeginMeasuring(std::u32string_view text) override { printer_->BeginMeasuring(text); }
    void EndMeasuring() noexcept override { printer_->EndMeasuring(); }
    std::optional<std::size_t> LastSpaceThatFits(std::u32string_view text, float width) override {
        return printer_->LastSpaceThatFits(text, width);
    }
    float ScaleX(float value, std::optional<int> from, std::optional<int> to) override {
        return printer_->ScaleX(value, from, to);
    }
    float ScaleY(float value, std::optional<int> from, std::optional<int> to) override {
        return printer_->ScaleY(value, from, to);
    }
    // The printer takes the font first, so that it measures with it; a font it refuses is not
    // kept here either.
    void SetFont(std::shared_ptr<StdFont> font) override {
        printer_->SetFont(font);
        SurfaceBase::SetFont(std::move(font));
    }
    int16_t Orientation() const override { return printer_->Orientation(); }
    void SetOrientation(int16_t orientation) override { printer_->SetOrientation(orientation); }
    int16_t Copies() const override { return copies_; }
    void SetCopies(int16_t copies) override { copies_ = copies; }
    std::string DeviceName() const override { return printer_->DeviceName(); }

  protected:
    double PixelsPerInch() const override { return 1440; }  // unused: ScaleX/Y are forwarded

    // Moves as the printer's Print does: one line of the text's height down, to the left edge.
    void AdvanceLine(std::u32string_view text) { MoveToNextLine(printer_->TextHeight(text)); }
    Surface& Printer() const { return *printer_; }

  private:
    std::shared_ptr<Surface> printer_;
    int16_t copies_ = 1;
};

}  // namespace impaginatore
