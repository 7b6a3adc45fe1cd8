#pragma once

// A printer that lays out and draws nothing: a dry run of a job with the real printer's
// measurements, counting its pages. Running the very same layout on it and on the printer is
// what makes --count-pages, and the page numbers of the progress line, agree with the paper.

#include <memory>
#include <vector>

#include "surface/Surface.h"

namespace impaginatore::cli {

class CountingSurface : public Surface {
  public:
    // `printer` answers every measurement and keeps the font and orientation; nothing is drawn
    // on it and no job is started.
    explicit CountingSurface(std::shared_ptr<Surface> printer)
        : printer_(std::move(printer)),
          foreColor_(printer_->ForeColor()),
          copies_(printer_->Copies()) {}

    // Pages of the job so far: 1 plus every new page.
    int Pages() const { return pages_; }

    float CurrentX() const override { return currentX_; }
    void SetCurrentX(float x) override { currentX_ = x; }
    float CurrentY() const override { return currentY_; }
    void SetCurrentY(float y) override { currentY_ = y; }
    float ScaleWidth() const override { return printer_->ScaleWidth(); }
    float ScaleHeight() const override { return printer_->ScaleHeight(); }
    int ScaleMode() const override { return printer_->ScaleMode(); }
    float TextWidth(std::u32string_view text) override { return printer_->TextWidth(text); }
    float TextHeight(std::u32string_view text) override { return printer_->TextHeight(text); }
    float ScaleX(float value, std::optional<int> from, std::optional<int> to) override {
        return printer_->ScaleX(value, from, to);
    }
    float ScaleY(float value, std::optional<int> from, std::optional<int> to) override {
        return printer_->ScaleY(value, from, to);
    }
    // Moves as the printer's Print does: one line of the text's height down, to the left edge.
    void Print(std::u32string_view text) override {
        currentY_ += printer_->TextHeight(text);
        currentX_ = 0;
    }
    void PaintPicture(const Picture&, float, float) override {}
    std::shared_ptr<StdFont> Font() const override { return printer_->Font(); }
    void SetFont(std::shared_ptr<StdFont> font) override { printer_->SetFont(std::move(font)); }
    int32_t ForeColor() const override { return foreColor_; }
    void SetForeColor(int32_t colour) override { foreColor_ = colour; }
    void NewPage() override {
        ++pages_;
        currentX_ = 0;
        currentY_ = 0;
    }
    void EndDoc() override {
        currentX_ = 0;
        currentY_ = 0;
    }
    int16_t Orientation() const override { return printer_->Orientation(); }
    void SetOrientation(int16_t orientation) override { printer_->SetOrientation(orientation); }
    int16_t Copies() const override { return copies_; }
    void SetCopies(int16_t copies) override { copies_ = copies; }
    std::string DeviceName() const override { return printer_->DeviceName(); }

  protected:
    double PixelsPerInch() const override { return 1440; }  // unused: ScaleX/Y are forwarded

  private:
    std::shared_ptr<Surface> printer_;
    float currentX_ = 0;
    float currentY_ = 0;
    int32_t foreColor_ = 0;
    int16_t copies_ = 1;
    int pages_ = 1;
};

}  // namespace impaginatore::cli
