#include "host/TwipMetrics.h"

#include <QBuffer>
#include <QColor>
#include <QPdfWriter>

#include "host/DeviceText.h"
#include "host/FontConversion.h"
#include "surface/HostError.h"

namespace impaginatore::host {

TwipMetrics::TwipMetrics()
    : buffer_(std::make_unique<QBuffer>()), device_(std::make_unique<QPdfWriter>(buffer_.get())) {
    device_->setResolution(kResolution);
}

TwipMetrics::~TwipMetrics() = default;

void TwipMetrics::Refresh(const std::shared_ptr<StdFont>& font) {
    if (metrics_ && cachedFont_ == font && cachedRevision_ == font->Revision())
        return;
    qfont_ = QFont(ToQFont(*font), device_.get());
    metrics_.emplace(qfont_, device_.get());
    cachedFont_ = font;
    cachedRevision_ = font->Revision();
}

const QFontMetricsF& TwipMetrics::Metrics(const std::shared_ptr<StdFont>& font) {
    Refresh(font);
    return *metrics_;
}

const QFont& TwipMetrics::Font(const std::shared_ptr<StdFont>& font) {
    Refresh(font);
    return qfont_;
}

float TwipMetrics::TextWidth(const std::shared_ptr<StdFont>& font, std::u32string_view text) {
    return static_cast<float>(Metrics(font).horizontalAdvance(DeviceText(text)));
}

float TwipMetrics::LineSpacing(const std::shared_ptr<StdFont>& font) {
    return static_cast<float>(Metrics(font).lineSpacing());
}

QColor DecodeColour(int32_t colour) {
    // The host's encoding: red in the low byte, then green, then blue.
    const auto value = static_cast<uint32_t>(colour);
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

QImage ImageOfPicture(const Picture& picture) {
    if (picture.IsEmpty())
        throw HostError(ErrorCode::InvalidArgument, "the picture is empty");
    const PixelImage& pixels = *picture.Pixels();
    if (pixels.widthPixels <= 0 || pixels.heightPixels <= 0 ||
        pixels.argb.size() !=
            static_cast<size_t>(pixels.widthPixels) * static_cast<size_t>(pixels.heightPixels)) {
        throw HostError(ErrorCode::InvalidArgument, "the picture's pixels do not match its size");
    }
    return QImage(reinterpret_cast<const uchar*>(pixels.argb.data()), pixels.widthPixels,
                  pixels.heightPixels, static_cast<qsizetype>(pixels.widthPixels) * 4,
                  QImage::Format_ARGB32);
}

}  // namespace impaginatore::host
