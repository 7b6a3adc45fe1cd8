#include "host/desktop/PagedPreview.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace impaginatore::host {

PictureBox& PreviewPrinter::Page() {
    if (!pageStarted_) {
        auto page = std::make_shared<PictureBox>();
        page->SetPageSize(ScaleWidth(), ScaleHeight());
        pages_.push_back(std::move(page));
        texts_.emplace_back();
        pageStarted_ = true;
    }
    PictureBox& page = *pages_.back();
    page.SetFont(Font());
    page.SetForeColor(ForeColor());
    return page;
}

void PreviewPrinter::Print(std::u32string_view text) {
    PictureBox& page = Page();
    page.SetCurrentX(CurrentX());
    page.SetCurrentY(CurrentY());
    page.Print(text);
    texts_.back().push_back({std::u32string(text), CurrentX(), CurrentY()});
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
    pageStarted_ = false;
    MoveToPageTop();
}

PreviewWindow::PreviewWindow(const PreviewPrinter& preview, const QString& title, QWidget* parent)
    : QScrollArea(parent), pages_(preview.Pages()) {
    setWindowTitle(title);
    auto* sheets = new QWidget;
    auto* layout = new QVBoxLayout(sheets);
    for (const auto& page : pages_)
        layout->addWidget(page.get(), 0, Qt::AlignHCenter);
    setWidget(sheets);
    // The pages on a darker ground, so their edges show.
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Room for a page's width when the screen has it, and a screenful of the pages.
    QSize wanted = sheets->sizeHint() + QSize(40, 40);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableSize() * 9 / 10);
    resize(wanted);
}

PreviewWindow::~PreviewWindow() {
    for (const auto& page : pages_)
        page->setParent(nullptr);
}

}  // namespace impaginatore::host
