#include "host/desktop/PreviewDialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace impaginatore::host {

void RunOnPrinter(Host& host, const std::shared_ptr<Surface>& printer, const PrintJob& job) {
    const std::shared_ptr<Surface> previous = host.Printer();
    host.SetPrinter(printer);
    try {
        job(host);
    } catch (...) {
        host.SetPrinter(previous);
        throw;
    }
    host.SetPrinter(previous);
}

// Paints one page's picture box, as drawn, scaled to the widget's size. The page stays owned by
// the preview; the view only reads it.
class PreviewPageView : public QWidget {
  public:
    explicit PreviewPageView(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void SetPage(std::shared_ptr<PictureBox> page) {
        page_ = std::move(page);
        update();
    }
    const std::shared_ptr<PictureBox>& Page() const { return page_; }

    // The page at its size on screen, in the dialog's pixels; nothing without a page.
    QSize NaturalSize() const { return page_ ? page_->size() : QSize(); }

    // The page's drawing scaled to `size`.
    QImage Rendered(QSize size) const {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        if (page_) {
            QPainter painter(&image);
            Draw(painter, QRect(QPoint(0, 0), size));
        }
        return image;
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (!page_) {
            painter.fillRect(rect(), palette().dark());
            return;
        }
        Draw(painter, rect());
    }

  private:
    void Draw(QPainter& painter, const QRect& target) const {
        // The backing image may be larger than the page (it only grows): take the page's part.
        const QImage& backing = page_->Backing();
        const qreal ratio = backing.devicePixelRatio();
        const QRectF source(0, 0, page_->width() * ratio, page_->height() * ratio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(target), backing, source);
    }

    std::shared_ptr<PictureBox> page_;
};

namespace {

QToolButton* NewToolButton(const QString& text, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

}  // namespace

PreviewDialog::PreviewDialog(Host& host, PrintJob job, const PreviewTexts& texts, QWidget* parent)
    : QDialog(parent), host_(host), job_(std::move(job)), printer_(host.Printer()) {
    preview_ = std::make_shared<PreviewPrinter>(printer_);
    // Laid out before any widget exists: a job that raises leaves nothing half made.
    RunOnPrinter(host_, preview_, job_);

    setWindowTitle(texts.title);
    auto* layout = new QVBoxLayout(this);

    auto* bar = new QHBoxLayout;
    firstButton_ = NewToolButton(texts.first, this);
    previousButton_ = NewToolButton(texts.previous, this);
    pageField_ = new QSpinBox(this);
    pageField_->setAlignment(Qt::AlignRight);
    pageField_->setKeyboardTracking(false);  // a number typed is taken when it is complete
    pageCount_ = new QLabel(texts.pageOf.arg(PageCount()), this);
    nextButton_ = NewToolButton(texts.next, this);
    lastButton_ = NewToolButton(texts.last, this);
    zoomOutButton_ = NewToolButton(texts.zoomOut, this);
    zoomInButton_ = NewToolButton(texts.zoomIn, this);
    fitWidthButton_ = NewToolButton(texts.fitWidth, this);
    fitPageButton_ = NewToolButton(texts.fitPage, this);
    fitWidthButton_->setCheckable(true);
    fitPageButton_->setCheckable(true);
    zoomLabel_ = new QLabel(this);
    zoomLabel_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("8888 %")));
    zoomLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             firstButton_, previousButton_, pageField_, pageCount_, nextButton_, lastButton_})
        bar->addWidget(widget);
    bar->addSpacing(24);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             zoomOutButton_, zoomInButton_, zoomLabel_, fitWidthButton_, fitPageButton_})
        bar->addWidget(widget);
    bar->addStretch(1);
    printButton_ = new QPushButton(texts.print, this);
    closeButton_ = new QPushButton(texts.close, this);
    // Neither button answers Return: it ends a number typed in the page field, which must turn
    // the page and not print.
    printButton_->setAutoDefault(false);
    closeButton_->setAutoDefault(false);
    bar->addWidget(printButton_);
    bar->addWidget(closeButton_);
    layout->addLayout(bar);

    scroll_ = new QScrollArea(this);
    scroll_->setBackgroundRole(QPalette::Dark);  // the page on a darker ground, so its edges show
    scroll_->setAlignment(Qt::AlignCenter);
    view_ = new PreviewPageView(scroll_);
    scroll_->setWidget(view_);
    layout->addWidget(scroll_, 1);

    pageField_->setRange(PageCount() > 0 ? 1 : 0, PageCount());
    connect(pageField_, &QSpinBox::valueChanged, this, [this](int page) { ShowPage(page); });
    connect(firstButton_, &QToolButton::clicked, this, [this] { FirstPage(); });
    connect(previousButton_, &QToolButton::clicked, this, [this] { PreviousPage(); });
    connect(nextButton_, &QToolButton::clicked, this, [this] { NextPage(); });
    connect(lastButton_, &QToolButton::clicked, this, [this] { LastPage(); });
    connect(zoomInButton_, &QToolButton::clicked, this, [this] { ZoomIn(); });
    connect(zoomOutButton_, &QToolButton::clicked, this, [this] { ZoomOut(); });
    connect(fitWidthButton_, &QToolButton::clicked, this, [this] { FitWidth(); });
    connect(fitPageButton_, &QToolButton::clicked, this, [this] { FitPage(); });
    connect(printButton_, &QPushButton::clicked, this, [this] { Print(); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);

    // A page's height and the bar when the screen has room for them, else most of the screen.
    QSize wanted(900, 1000);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableSize() * 9 / 10);
    resize(wanted);

    ShowPage(1);
    SetMode(ZoomMode::FitPage);
}

PreviewDialog::~PreviewDialog() = default;

int PreviewDialog::Exec() {
    printError_ = nullptr;
    const int result = exec();
    if (printError_)
        std::rethrow_exception(printError_);
    return result;
}

const QWidget* PreviewDialog::PageView() const {
    return view_;
}

QImage PreviewDialog::ShownPage() const {
    return view_->Rendered(view_->size());
}

void PreviewDialog::ShowPage(int page) {
    const int count = PageCount();
    current_ = count == 0 ? 0 : std::clamp(page, 1, count);
    view_->SetPage(current_ > 0 ? preview_->Pages()[static_cast<size_t>(current_ - 1)] : nullptr);
    {
        const QSignalBlocker quiet(pageField_);  // the field follows the page, not the reverse
        pageField_->setValue(current_);
    }
    UpdateNavigation();
    ApplyZoom();
    scroll_->verticalScrollBar()->setValue(0);  // a new page is seen from its top
}

void PreviewDialog::UpdateNavigation() {
    const int count = PageCount();
    firstButton_->setEnabled(current_ > 1);
    previousButton_->setEnabled(current_ > 1);
    nextButton_->setEnabled(current_ < count);
    lastButton_->setEnabled(current_ < count);
    pageField_->setEnabled(count > 1);
}

void PreviewDialog::SetZoom(double zoom) {
    if (!std::isfinite(zoom))
        return;
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    mode_ = ZoomMode::Fixed;
    ApplyZoom();
}

void PreviewDialog::SetMode(ZoomMode mode) {
    mode_ = mode;
    ApplyZoom();
}

void PreviewDialog::ApplyZoom() {
    const QSize natural = view_->NaturalSize();
    if (mode_ != ZoomMode::Fixed && !natural.isEmpty()) {
        // The room inside the scroll area, less the frame; a page that fits needs no scroll
        // bar, and one that fits the width scrolls down only, so a vertical bar's width is
        // kept free.
        const QSize room = scroll_->maximumViewportSize();
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const double byWidth = static_cast<double>(room.width() - bar) / natural.width();
        const double byHeight = static_cast<double>(room.height()) / natural.height();
        const double fit = mode_ == ZoomMode::FitWidth ? byWidth : std::min(byWidth, byHeight);
        zoom_ = std::clamp(fit, kMinZoom, kMaxZoom);
    }
    fitWidthButton_->setChecked(mode_ == ZoomMode::FitWidth);
    fitPageButton_->setChecked(mode_ == ZoomMode::FitPage);
    zoomInButton_->setEnabled(zoom_ < kMaxZoom);
    zoomOutButton_->setEnabled(zoom_ > kMinZoom);
    zoomLabel_->setText(QStringLiteral("%1 %").arg(std::lround(zoom_ * 100)));
    if (natural.isEmpty()) {
        view_->resize(scroll_->maximumViewportSize());
        return;
    }
    view_->resize(std::max(1, static_cast<int>(std::lround(natural.width() * zoom_))),
                  std::max(1, static_cast<int>(std::lround(natural.height() * zoom_))));
}

void PreviewDialog::Print() {
    printError_ = nullptr;
    try {
        RunOnPrinter(host_, printer_, job_);
    } catch (...) {
        printError_ = std::current_exception();
        reject();
        return;
    }
    accept();
}

void PreviewDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ApplyZoom();
}

void PreviewDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ApplyZoom();  // the layout has given the scroll area its size by now
}

}  // namespace impaginatore::host
