#include "host/desktop/PictureBox.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "host/printing/DeviceText.h"
#include "surface/HostError.h"

namespace impaginatore::host {

namespace {
constexpr QRgb kBackColour = 0xFFFFFFFF;  // white, like a sheet of paper

// Dots per metre that a QImage reports as TwipMetrics::kResolution dots per inch, so that a font
// set on a painter over the backing image gets the same pixel size as on a printer; the painter
// then scales twips to screen pixels.
constexpr int kTwipDotsPerMetre =
    static_cast<int>(TwipMetrics::kResolution / 0.0254 + 0.5);  // 56693
}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent), TwipSurface("a picture box") {
    setAttribute(Qt::WA_OpaquePaintEvent);
    EnsureBacking();
}

PictureBox::~PictureBox() = default;

float PictureBox::ScaleWidth() const {
    if (page_)
        return static_cast<float>(page_->width());
    return static_cast<float>(width() * TwipsPerPixelX());
}

float PictureBox::ScaleHeight() const {
    if (page_)
        return static_cast<float>(page_->height());
    return static_cast<float>(height() * TwipsPerPixelY());
}

void PictureBox::SetPageSize(float widthTwips, float heightTwips) {
    if (!(widthTwips > 0) || !(heightTwips > 0) || !std::isfinite(widthTwips) ||
        !std::isfinite(heightTwips)) {
        throw HostError(ErrorCode::InvalidArgument, "a page needs a positive width and height");
    }
    page_ = QSizeF(widthTwips, heightTwips);
    setFixedSize(static_cast<int>(std::ceil(widthTwips / TwipsPerPixelX())),
                 static_cast<int>(std::ceil(heightTwips / TwipsPerPixelY())));
    EnsureBacking();
}

void PictureBox::EnsureBacking() {
    const qreal ratio = devicePixelRatioF();
    const QSize needed(static_cast<int>(std::ceil(width() * ratio)),
                       static_cast<int>(std::ceil(height() * ratio)));
    if (!backing_.isNull() && backing_.devicePixelRatio() == ratio &&
        backing_.width() >= needed.width() && backing_.height() >= needed.height()) {
        return;
    }
    QImage grown(needed.expandedTo(backing_.size()), QImage::Format_ARGB32_Premultiplied);
    grown.fill(kBackColour);
    grown.setDotsPerMeterX(kTwipDotsPerMetre);
    grown.setDotsPerMeterY(kTwipDotsPerMetre);
    if (!backing_.isNull()) {
        // Pixel for pixel: a target rectangle in pixels, since the old image carries its ratio.
        QPainter painter(&grown);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRect(QPoint(0, 0), backing_.size()), backing_);
    }
    grown.setDevicePixelRatio(ratio);
    backing_ = std::move(grown);
}

template <typename Draw>
void PictureBox::DrawInTwips(Draw&& draw) {
    EnsureBacking();
    {
        QPainter painter(&backing_);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        painter.scale(1 / TwipsPerPixelX(), 1 / TwipsPerPixelY());
        draw(painter);
    }
    update();
}

void PictureBox::Print(std::u32string_view text) {
    const std::vector<TwipMetrics::Piece> pieces = Metrics().Pieces(CurrentFont(), text);
    const QFontMetricsF& metrics = Metrics().Metrics(CurrentFont());
    QFont font = Metrics().Font(CurrentFont());
    // Laid out at the printer's size and only then scaled down: no hinting for the screen's
    // small pixels, so the glyphs sit where they sit on paper.
    font.setHintingPreference(QFont::PreferNoHinting);
    const QPointF baseline(CurrentX(), CurrentY() + metrics.ascent());
    DrawInTwips([&](QPainter& painter) {
        painter.setFont(font);
        painter.setPen(DecodeColour(ForeColor()));
        for (const TwipMetrics::Piece& piece : pieces) {
            if (!piece.tab) {
                painter.drawText(baseline + QPointF(piece.x, 0), DeviceText(piece.text));
                continue;
            }
            // A tab leaves its room empty, underlined or struck out as the text around it.
            const qreal thickness = metrics.lineWidth();
            const auto bar = [&](qreal centre) {
                painter.fillRect(
                    QRectF(baseline.x() + piece.x, baseline.y() + centre - thickness / 2,
                           piece.width, thickness),
                    painter.pen().color());
            };
            if (font.underline())
                bar(metrics.underlinePos());
            if (font.strikeOut())
                bar(-metrics.strikeOutPos());
        }
    });
    AdvanceLine();
}

void PictureBox::PaintPicture(const Picture& picture, float x, float y) {
    // Width and Height raise the host's error for an empty picture.
    const double width = picture.Width() * kTwipsPerHimetric;
    const double height = picture.Height() * kTwipsPerHimetric;
    const QImage image = ImageOfPicture(picture);
    DrawInTwips([&](QPainter& painter) { painter.drawImage(QRectF(x, y, width, height), image); });
}

void PictureBox::Clear() {
    backing_.fill(kBackColour);
    MoveToPageTop();
    update();
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The backing image covers the widget; only the exposed part is copied.
    painter.drawImage(event->rect(), backing_,
                      QRectF(event->rect().topLeft() * devicePixelRatioF(),
                             event->rect().size() * devicePixelRatioF()));
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    EnsureBacking();
}

}  // namespace impaginatore::host
