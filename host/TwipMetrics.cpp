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

constexpr quint32 kNoGlyph = 0xFFFFFFFF;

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
    QFont next(ToQFont(*font), device_.get());
    // Another font object that asks for the same Qt font (each engine of a job has its own)
    // measures the same: the tables made for it, and the probe of its shaping, are kept.
    if (!metrics_ || next != qfont_) {
        advances_.reset();
        qfont_ = std::move(next);
        metrics_.emplace(qfont_, device_.get());
        advances_.emplace(qfont_, *metrics_);
        rawFont_.reset();
        glyphs_.clear();
    }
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
    if (simpleEnd_ < last) {
        char16_t previous = simpleEnd_ > 0 ? AdvanceTable::SimpleUnit(hinted_[simpleEnd_ - 1]) : 0;
        int64_t sum = sums_.back();
        for (; simpleEnd_ < last; ++simpleEnd_) {
            const char16_t unit = AdvanceTable::SimpleUnit(hinted_[simpleEnd_]);
            if (unit == 0)
                return std::nullopt;
            sum += table.Advance(unit);
            if (simpleEnd_ > 0)
                sum += table.Kerning(previous, unit);
            sums_.push_back(sum);
            previous = unit;
        }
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

std::optional<QGlyphRun> TwipMetrics::GlyphRun(const std::shared_ptr<StdFont>& font,
                                               std::u32string_view text) {
    Refresh(font);
    AdvanceTable& table = *advances_;
    if (!table.Additive() || qfont_.underline() || qfont_.strikeOut())
        return std::nullopt;
    if (!rawFont_) {
        rawFont_ = QRawFont::fromFont(qfont_);
        glyphs_.assign(0x10000, kNoGlyph);
    }
    if (!rawFont_->isValid())
        return std::nullopt;
    runGlyphs_.resize(static_cast<qsizetype>(text.size()));
    runPositions_.resize(static_cast<qsizetype>(text.size()));
    // Filled through their data: indexing a QList checks for a shared copy at every element.
    quint32* glyphs = runGlyphs_.data();
    QPointF* positions = runPositions_.data();
    int64_t x = 0;  // in 1/64 twip, as TextWidth adds up
    char16_t previous = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = AdvanceTable::SimpleUnit(text[i]);
        if (unit == 0)
            return std::nullopt;
        quint32& glyph = glyphs_[unit];
        if (glyph == kNoGlyph) {
            const QChar c(unit);
            quint32 index = 0;
            int count = 1;
            glyph = rawFont_->glyphIndexesForChars(&c, 1, &index, &count) ? index : 0;
        }
        if (glyph == 0)
            return std::nullopt;  // drawn from a fallback face: leave it to Qt
        if (i % AdvanceTable::kItemLength != 0)
            x += table.Kerning(previous, unit);
        glyphs[i] = glyph;
        positions[i] = QPointF(static_cast<double>(x) / AdvanceTable::kUnitsPerPixel, 0);
        x += table.Advance(unit);
        previous = unit;
    }
    QGlyphRun run;
    run.setRawFont(*rawFont_);
    run.setGlyphIndexes(runGlyphs_);
    run.setPositions(runPositions_);
    return run;
}

QPaintDevice* TwipMetrics::Device() const {
    return device_.get();
}

float TwipMetrics::LineSpacing(const std::shared_ptr<StdFont>& font) {
    return static_cast<float>(Metrics(font).lineSpacing());
}

}  // namespace impaginatore::host
