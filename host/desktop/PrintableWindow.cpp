#include "host/desktop/PrintableWindow.h"

#include <QGuiApplication>
#include <QScreen>

namespace impaginatore::host {

PrintableWindow::PrintableWindow(const QString& title) : PictureBox(nullptr) {
    setWindowFlag(Qt::Window);
    setWindowTitle(title);
}

PreviewWindow::PreviewWindow(const Surface& printer, QWidget* parent)
    : QScrollArea(parent), page_(std::make_shared<PictureBox>()) {
    setWindowTitle(QString::fromUtf8(kTitle));
    page_->SetPageSize(printer.ScaleWidth(), printer.ScaleHeight());
    // The page on a darker ground, so its edges show.
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWidget(page_.get());
    // Room for the page's width when the screen has it, and a screenful of its height.
    const QSize page = page_->size();
    QSize wanted(page.width() + 40, page.height() + 40);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableSize() * 9 / 10);
    resize(wanted);
}

PreviewWindow::~PreviewWindow() {
    QWidget* page = takeWidget();
    if (page != nullptr)
        page->setParent(nullptr);
}

}  // namespace impaginatore::host
