#include "host/TwipMetrics.h"

#include <QBuffer>
#include <QPdfWriter>
#include <cmath>

#include "host/DeviceText.h"
#include "host/FontConversion.h"

namespace impaginatore::host {

namespace {
// Running sums of a hint this long or longer are given back when it ends, so one long paragraph
// does not keep its memory for the rest of the job.
constexpr size_t kKeptSums = 1 << 16;

float Twips(int64_t units) {
    return static_cast<float>(static_cast<double>(units) / AdvanceTable::kUnitsPerPixel);
}
}  // namespace

TwipMetrics::TwipMetrics()
    : buffer_(std::make_unique<QBuffer>()), device_(std::make_unique<QPdfWriter>(buffer_.get())) {
    device_->setResolution(kResolution);
}

TwipMetrics::~TwipMetrics() = default;

void TwipMetrics::Refresh(const std::shared_ptr<StdFont>& font) {
    if (metrics_ && cachedFont_ == font && cachedRevision_ == font->Revision())
        return;
    advances_.reset();
    qfont_ = QFont(ToQFont(*font), device_.get());
    metrics_.emplace(qfont_, device_.get());
    advances_.emplace(qfont_, *metrics_);
    cachedFont_ = font;
    cachedRevision_ = font->Revision();
    // Sums made in another font are worth nothing now.
    sums_.clear();
    simpleEnd_ = 0;
}

const QFontMetricsF& TwipMetrics::Metrics(const std::shared_ptr<StdFont>& font) {
    Refresh(font);
    return *metrics_;
}

const QFont& TwipMetrics::Font(const std::shared_ptr<StdFont>& font) {
    Refresh(font);
    return qfont_;
}

int64_t TwipMetrics::QtWidth(std::u32string_view text) {
    // Qt adds up a text's width in 32 bits of 1/64 pixel and wraps round past 2^31. It shapes
    // a text in pieces of kItemLength units anyway, so a long text is measured piece by piece
    // and the pieces are added here in 64 bits.
    const QString device = DeviceText(text);
    const auto measure = [this](const QString& piece) {
        return static_cast<int64_t>(
            std::llround(metrics_->horizontalAdvance(piece) * AdvanceTable::kUnitsPerPixel));
    };
    constexpr qsizetype kWhole = 16 * AdvanceTable::kItemLength;  // far below any wrap-round
    if (device.size() <= kWhole)
        return measure(device);
    int64_t width = 0;
    for (qsizetype at = 0; at < device.size(); at += AdvanceTable::kItemLength)
        width += measure(device.mid(at, AdvanceTable::kItemLength));
    return width;
}

float TwipMetrics::TextWidth(const std::shared_ptr<StdFont>& font, std::u32string_view text) {
    Refresh(font);
    if (hinting_ && !text.empty() && text.data() >= hinted_.data() &&
        text.data() + text.size() <= hinted_.data() + hinted_.size()) {
        const auto first = static_cast<size_t>(text.data() - hinted_.data());
        if (const std::optional<int64_t> width = HintedWidth(first, first + text.size()))
            return Twips(*width);
    }
    if (const std::optional<int64_t> width = advances_->Width(text))
        return Twips(*width);
    return Twips(QtWidth(text));
}

std::optional<int64_t> TwipMetrics::HintedWidth(size_t first, size_t last) {
    AdvanceTable& table = *advances_;
    if (!table.Additive())
        return std::nullopt;
    // Extend the sums to `last`, stopping at the first character that is not simple.
    if (sums_.empty())
        sums_.push_back(0);
    while (simpleEnd_ < last) {
        const char16_t unit = AdvanceTable::SimpleUnit(hinted_[simpleEnd_]);
        if (unit == 0)
            return std::nullopt;
        int64_t sum = sums_.back() + table.Advance(unit);
        if (simpleEnd_ > 0)
            sum += table.Kerning(AdvanceTable::SimpleUnit(hinted_[simpleEnd_ - 1]), unit);
        sums_.push_back(sum);
        ++simpleEnd_;
    }
    // The sums hold the kerning of every pair; the view has none with the character before
    // it, nor across the points where Qt cuts it into pieces.
    int64_t width = sums_[last] - sums_[first];
    const auto kerningBefore = [&](size_t at) {
        return table.Kerning(AdvanceTable::SimpleUnit(hinted_[at - 1]),
                             AdvanceTable::SimpleUnit(hinted_[at]));
    };
    if (first > 0)
        width -= kerningBefore(first);
    for (size_t cut = first + AdvanceTable::kItemLength; cut < last;
         cut += AdvanceTable::kItemLength)
        width -= kerningBefore(cut);
    return width;
}

void TwipMetrics::BeginMeasuring(std::u32string_view text) {
    hinted_ = text;
    hinting_ = true;
    sums_.clear();
    simpleEnd_ = 0;
}

void TwipMetrics::EndMeasuring() noexcept {
    hinting_ = false;
    hinted_ = {};
    if (sums_.capacity() >= kKeptSums)
        std::vector<int64_t>().swap(sums_);
    sums_.clear();
    simpleEnd_ = 0;
}

float TwipMetrics::LineSpacing(const std::shared_ptr<StdFont>& font) {
    return static_cast<float>(Metrics(font).lineSpacing());
}

}  // namespace impaginatore::host
