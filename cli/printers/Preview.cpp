#include "cli/printers/Preview.h"

#include <QVBoxLayout>

namespace impaginatore::cli {

host::PictureBox& PreviewPrinter::Page() {
    if (!pageStarted_) {
        auto page = std::make_shared<host::PictureBox>();
        page->SetPageSize(ScaleWidth(), ScaleHeight());
        pages_.push_back(std::move(page));
        pageStarted_ = true;
    }
    host::PictureBox& page = *pages_.back();
    page.SetFont(Font());
    page.SetForeColor(ForeColor());
    return page;
}

void PreviewPrinter::Print(std::u32string_view text) {
    host::PictureBox& page = Page();
    page.SetCurrentX(CurrentX());
    page.SetCurrentY(CurrentY());
    page.Print(text);
    AdvanceLine(text);  // by the printer's own line height
}

void PreviewPrinter::PaintPicture(const Picture& picture, float x, float y) {
    Page().PaintPicture(picture, x, y);
}

void PreviewPrinter::NewPage() {
    Page();  // the page being left exists, even when nothing was drawn on it
    pageStarted_ = false;
    MoveToPageTop();
}

void PreviewPrinter::EndDoc() {
    MoveToPageTop();
}

PreviewPagesWindow::PreviewPagesWindow(const std::vector<std::shared_ptr<host::PictureBox>>& pages,
                                       const QString& title)
    : pages_(pages) {
    setWindowTitle(title);
    auto* sheets = new QWidget;
    auto* layout = new QVBoxLayout(sheets);
    for (const auto& page : pages_)
        layout->addWidget(page.get(), 0, Qt::AlignHCenter);
    setWidget(sheets);
    setBackgroundRole(QPalette::Dark);
    resize(sheets->sizeHint().width() + 40, 900);
}

PreviewPagesWindow::~PreviewPagesWindow() {
    // The scroll area would delete the pages with their container: take them back first.
    for (const auto& page : pages_)
        page->setParent(nullptr);
}

}  // namespace impaginatore::cli
