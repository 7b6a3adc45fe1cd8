#pragma once

// A print preview of many pages: a stand-in for a printer whose pages are picture boxes, and a
// window that shows them one below the other. The engine prints on the stand-in as on the
// printer itself, page breaks included, so the preview holds the pages that paper would.

#include <QScrollArea>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include <impaginatore/host/desktop/PictureBox.h>
#include <impaginatore/surface/MeasuredByPrinter.h>

namespace impaginatore::host {

// A printer whose pages are picture boxes the size of the real printer's printable area, in its
// orientation when the page begins. The real printer answers every measurement, so lines and
// pages break where they break on paper; nothing is drawn on it and no job is started. The
// pages of a later job, after EndDoc, follow on new pages.
class PreviewPrinter : public MeasuredByPrinter {
  public:
    // One Print call on a page: the text and where it was drawn, in twips from the top-left
    // corner of the printable area.
    struct PrintedText {
        std::u32string text;
        float x = 0;
        float y = 0;
    };

    using MeasuredByPrinter::MeasuredByPrinter;  // on the printer the preview stands for

    // The pages drawn so far, first to last; one exists as soon as anything was output.
    const std::vector<std::shared_ptr<PictureBox>>& Pages() const { return pages_; }
    // What was printed on page `page` (from 0), in the order of the calls. Raises
    // std::out_of_range for a page that does not exist.
    const std::vector<PrintedText>& TextsOnPage(size_t page) const { return texts_.at(page); }

    void Print(std::u32string_view text) override;
    void PaintPicture(const Picture& picture, float x, float y) override;
    void NewPage() override;
    void EndDoc() override;

  private:
    // The page being drawn, made when the first output needs it; the font and colour of the
    // output go with each call.
    PictureBox& Page();

    std::vector<std::shared_ptr<PictureBox>> pages_;
    std::vector<std::vector<PrintedText>> texts_;  // one list for each of pages_
    bool pageStarted_ = false;                     // the last page in pages_ is the one being drawn
};

// The pages of a preview, as they were when the window was made, one below the other on a dark
// ground, scrollable. The pages stay owned by their shared pointers and outlive the window.
class PreviewWindow : public QScrollArea {
  public:
    static constexpr const char* kTitle = "Anteprima di stampa";

    explicit PreviewWindow(const PreviewPrinter& preview,
                           const QString& title = QString::fromUtf8(kTitle),
                           QWidget* parent = nullptr);
    // Takes the pages back from the scroll area, which would delete them with itself.
    ~PreviewWindow() override;

    // The pages shown, first to last.
    const std::vector<std::shared_ptr<PictureBox>>& Pages() const { return pages_; }

  private:
    std::vector<std::shared_ptr<PictureBox>> pages_;
};

}  // namespace impaginatore::host
