#include "host/TwipMetrics.h"

#include <QBuffer>
#include <QPdfWriter>

#include "host/DeviceText.h"
#include "host/FontConversion.h"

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

}  // namespace impaginatore::host
