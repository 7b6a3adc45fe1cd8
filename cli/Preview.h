#pragma once

// --preview: the job laid out as for the printer, each page drawn on one of the host's picture
// boxes, shown one below the other in a scrollable window.

#include <QScrollArea>
#include <QString>
#include <memory>
#include <vector>

#include "surface/MeasuredByPrinter.h"
#include "host/PictureBox.h"

namespace impaginatore::cli {

// A printer whose pages are picture boxes the size of the real printer's printable area. The
// real printer answers every measurement, so the preview breaks lines and pages where paper
// does; nothing is drawn on it and no job is started.
class PreviewPrinter : public MeasuredByPrinter {
  public:
    explicit PreviewPrinter(std::shared_ptr<Surface> printer)
        : MeasuredByPrinter(std::move(printer)) {}

    // The pages drawn so far, first to last; at least one once anything was output.
    const std::vector<std::shared_ptr<host::PictureBox>>& Pages() const { return pages_; }

    void Print(std::u32string_view text) override;
    void PaintPicture(const Picture& picture, float x, float y) override;
    void NewPage() override;
    void EndDoc() override;

  private:
    // The page being drawn, made when the first output needs it; the font and colour of the
    // output go with each call.
    host::PictureBox& Page();

    std::vector<std::shared_ptr<host::PictureBox>> pages_;
    bool pageStarted_ = false;  // the last page in pages_ is the one being drawn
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
