#pragma once

// --preview: the job laid out as for the printer, each page drawn on one of the host's picture
// boxes, shown one below the other in a scrollable window.

#include <QScrollArea>
#include <QString>
#include <memory>
#include <vector>

#include "host/PictureBox.h"
#include "surface/Surface.h"

namespace impaginatore::cli {

// A printer whose pages are picture boxes the size of the real printer's printable area. The
// real printer answers every measurement, so the preview breaks lines and pages where paper
// does; nothing is drawn on it and no job is started.
class PreviewPrinter : public Surface {
  public:
    explicit PreviewPrinter(std::shared_ptr<Surface> printer);

    // The pages drawn so far, first to last; at least one once anything was output.
    const std::vector<std::shared_ptr<host::PictureBox>>& Pages() const { return pages_; }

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
    void Print(std::u32string_view text) override;
    void PaintPicture(const Picture& picture, float x, float y) override;
    std::shared_ptr<StdFont> Font() const override { return printer_->Font(); }
    void SetFont(std::shared_ptr<StdFont> font) override { printer_->SetFont(std::move(font)); }
    int32_t ForeColor() const override { return foreColor_; }
    void SetForeColor(int32_t colour) override { foreColor_ = colour; }
    void NewPage() override;
    void EndDoc() override;
    int16_t Orientation() const override { return printer_->Orientation(); }
    void SetOrientation(int16_t orientation) override { printer_->SetOrientation(orientation); }
    int16_t Copies() const override { return copies_; }
    void SetCopies(int16_t copies) override { copies_ = copies; }
    std::string DeviceName() const override { return printer_->DeviceName(); }

  protected:
    double PixelsPerInch() const override { return 1440; }  // unused: ScaleX/Y are forwarded

  private:
    // The page being drawn, made when the first output needs it; the font and colour of the
    // output go with each call.
    host::PictureBox& Page();

    std::shared_ptr<Surface> printer_;
    std::vector<std::shared_ptr<host::PictureBox>> pages_;
    bool pageStarted_ = false;  // the last page in pages_ is the one being drawn
    float currentX_ = 0;
    float currentY_ = 0;
    int32_t foreColor_ = 0;
    int16_t copies_ = 1;
};

// The pages one below the other, scrollable. The pages stay owned by their shared pointers.
class PreviewPagesWindow : public QScrollArea {
  public:
    PreviewPagesWindow(const std::vector<std::shared_ptr<host::PictureBox>>& pages,
                       const QString& title);
    ~PreviewPagesWindow() override;

  private:
    std::vector<std::shared_ptr<host::PictureBox>> pages_;
};

}  // namespace impaginatore::cli
