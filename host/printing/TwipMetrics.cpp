#include "host/printing/TwipMetrics.h"

#include <QBuffer>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "host/printing/DeviceText.h"
#include "host/printing/FontConversion.h"
#include "host/printing/TabStops.h"

namespace impaginatore::host {

namespace {
// Running sums of a hint this long or longer are given back when it ends, so one long paragraph
// does not keep its memory for the rest of the job.
constexpr size_t kKeptSums = 1 << 16;
// Sums this far behind the start of the latest view are dropped.
constexpr size_t kKeptBehind = 1 << 16;
// The rest of a text is measured from the sums when it crosses at most this many of Qt's cut
// points, from the whole text's width when longer.
constexpr size_t kWalkedCuts = 16;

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

void TwipMetrics::Rebuild(const std::shared_ptr<StdFont>& font) {
    QFont next(ToQFont(*font), device_.get());
    // Another font object that asks for the same Qt font (each engine of a job has its own)
    // measures the same: the tables made for it, and the probe of its shaping, are kept.
    if (!metrics_ || next != qfont_) {
        advances_.reset();
        qfont_ = std::move(next);
        metrics_.emplace(qfont_, device_.get());
        ascent_ = metrics_->ascent();
        ++generation_;
        advances_.emplace(qfont_, *metrics_);
        lineSpacing_.reset();
        rawFont_.reset();
        glyphs_.clear();
    }
    cachedFont_ = font;
    cachedRevision_ = font->Revision();
    // Sums made in another font are worth nothing now, nor the stops of its pieces.
    sums_.clear();
    simpleEnd_ = 0;
    stopsAfter_.clear();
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
    // One character, as justification asks the space's width at every line: its advance, which
    // is what the sums or the pieces below come to for it.
    if (text.size() == 1 && text[0] != U'\t' && advances_->Additive()) {
        if (const char16_t unit = AdvanceTable::SimpleUnit(text[0]); unit != 0)
            return Twips(advances_->Advance(unit));
    }
    const size_t firstTab = NextTab(text, 0);
    if (firstTab == std::u32string_view::npos)
        return Twips(PieceWidth(text));
    if (const std::optional<int64_t> width = HintedTabbedWidth(text, firstTab))
        return Twips(*width);
    return Twips(WalkPieces(text, firstTab, [](std::u32string_view, bool, int64_t, int64_t) {}));
}

std::optional<int64_t> TwipMetrics::HintedTabbedWidth(std::u32string_view text, size_t firstTab) {
    if (!hinting_ || text.data() < hinted_.data() ||
        text.data() + text.size() > hinted_.data() + hinted_.size()) {
        return std::nullopt;
    }
    const int64_t stop = TabSize() * advances_->Advance(u' ');
    if (stop <= 0)
        return std::nullopt;
    const auto offset = static_cast<size_t>(text.data() - hinted_.data());
    const size_t end = offset + text.size();
    // Every tab of the view is in tabs_ once the search has passed its last character.
    while (tabsScanned_ < end && NextTab(hinted_, tabsScanned_) != std::u32string_view::npos)
        continue;
    const auto firstIndex = static_cast<size_t>(
        std::lower_bound(tabs_.begin(), tabs_.end(), offset + firstTab) - tabs_.begin());
    const auto lastIndex =
        static_cast<size_t>(std::lower_bound(tabs_.begin(), tabs_.end(), end) - tabs_.begin() - 1);
    if (lastIndex == firstIndex)
        return std::nullopt;  // one tab: walking it is as quick
    if (stopWidth_ != stop || stopsAfter_.empty()) {
        stopsAfter_.assign(1, 0);
        stopWidth_ = stop;
    }
    const auto widthBetween = [&](size_t from, size_t to) -> int64_t {
        return to > from ? PieceWidth(hinted_.substr(from, to - from)) : 0;
    };
    while (stopsAfter_.size() <= lastIndex) {
        const size_t j = stopsAfter_.size();
        const int64_t piece = widthBetween(tabs_[j - 1] + 1, tabs_[j]);
        stopsAfter_.push_back(stopsAfter_.back() + NextTabStop(piece, stop) / stop);
    }
    const int64_t landing = NextTabStop(widthBetween(offset, tabs_[firstIndex]), stop) +
                            stop * (stopsAfter_[lastIndex] - stopsAfter_[firstIndex]);
    return landing + widthBetween(tabs_[lastIndex] + 1, end);
}

std::vector<TwipMetrics::Piece> TwipMetrics::Pieces(const std::shared_ptr<StdFont>& font,
                                                    std::u32string_view text) {
    Refresh(font);
    const auto twips = [](int64_t units) {
        return static_cast<double>(units) / AdvanceTable::kUnitsPerPixel;
    };
    const size_t firstTab = NextTab(text, 0);
    if (firstTab == std::u32string_view::npos)
        return {Piece{text, 0, twips(PieceWidth(text)), false}};
    std::vector<Piece> pieces;
    WalkPieces(text, firstTab, [&](std::u32string_view piece, bool tab, int64_t x, int64_t width) {
        pieces.push_back(Piece{piece, twips(x), twips(width), tab});
    });
    return pieces;
}

template <typename Step>
int64_t TwipMetrics::WalkPieces(std::u32string_view text, size_t firstTab, Step&& step) {
    constexpr size_t kNone = std::u32string_view::npos;
    const int64_t stop = TabSize() * advances_->Advance(u' ');
    int64_t x = 0;
    size_t start = 0;
    for (size_t tab = firstTab;; tab = NextTab(text, start)) {
        const size_t end = tab == kNone ? text.size() : tab;
        if (end > start) {
            const std::u32string_view piece = text.substr(start, end - start);
            const int64_t width = PieceWidth(piece);
            step(piece, false, x, width);
            x += width;
        }
        if (tab == kNone)
            return x;
        const int64_t next = NextTabStop(x, stop);
        step(text.substr(tab, 1), true, x, next - x);
        x = next;
        start = tab + 1;
    }
}

size_t TwipMetrics::SearchTab(std::u32string_view text, size_t from) {
    constexpr size_t kNone = std::u32string_view::npos;
    if (!hinting_ || text.empty() || text.data() < hinted_.data() ||
        text.data() + text.size() > hinted_.data() + hinted_.size()) {
        return FindTab(text, from);
    }
    const auto offset = static_cast<size_t>(text.data() - hinted_.data());
    const size_t at = offset + from;
    // tabs_ holds every tab before tabsScanned_: search on only when none of them is at `at`
    // or after it, and only as far as the first that is.
    if (tabs_.empty() || tabs_.back() < at) {
        while (tabsScanned_ < hinted_.size()) {
            const size_t tab = FindTab(hinted_, tabsScanned_);
            if (tab == kNone) {
                tabsScanned_ = hinted_.size();
                break;
            }
            tabs_.push_back(tab);
            tabsScanned_ = tab + 1;
            if (tab >= at)
                break;
        }
    }
    const auto found = std::lower_bound(tabs_.begin(), tabs_.end(), at);
    if (found == tabs_.end() || *found >= offset + text.size())
        return kNone;
    return *found - offset;
}

int64_t TwipMetrics::PieceWidth(std::u32string_view text) {
    if (hinting_ && !text.empty() && text.data() >= hinted_.data() &&
        text.data() + text.size() <= hinted_.data() + hinted_.size()) {
        const auto first = static_cast<size_t>(text.data() - hinted_.data());
        if (const std::optional<int64_t> width = HintedWidth(first, first + text.size()))
            return *width;
    }
    if (const std::optional<int64_t> width = advances_->Width(text))
        return *width;
    return QtWidth(text);
}

std::optional<int64_t> TwipMetrics::HintedWidth(size_t first, size_t last) {
    if (!advances_->Additive() || !SumsReach(first))
        return std::nullopt;
    constexpr size_t kItem = AdvanceTable::kItemLength;
    if (last == hinted_.size() && last - first > kWalkedCuts * kItem)
        return RestWidth(first);
    if (!ExtendSums(last))
        return std::nullopt;
    // The sums hold the kerning of every pair; the view has none with the character before
    // it, nor across the points where Qt cuts it into pieces.
    int64_t width = Sum(last) - Sum(first);
    if (first > 0)
        width -= KerningBefore(first);
    for (size_t cut = first + kItem; cut < last; cut += kItem)
        width -= KerningBefore(cut);
    return width;
}

bool TwipMetrics::SumsReach(size_t first) {
    if (sums_.empty())
        StartSums();
    // A view that starts behind the window (the lines printed once a paragraph is wrapped) is
    // measured on its own.
    if (first < sumsFrom_)
        return false;
    if (first - sumsFrom_ > kKeptBehind) {
        if (!ExtendSums(first))
            return false;
        DropSumsBefore(first);
    }
    return true;
}

std::optional<size_t> TwipMetrics::LastSpaceThatFits(const std::shared_ptr<StdFont>& font,
                                                     std::u32string_view text, float width) {
    constexpr size_t kNone = std::u32string_view::npos;
    Refresh(font);
    if (!InHinted(text) || !advances_->Additive())
        return std::nullopt;
    const auto first = static_cast<size_t>(text.data() - hinted_.data());
    if (!SumsReach(first))
        return std::nullopt;
    // A prefix that takes in the view's first tab is measured from the tab stops: such a
    // search is left to TextWidth.
    const size_t tab = NextTab(text, 0);
    const size_t tabAt = tab == kNone ? kNone : first + tab;  // in the announced text
    // Each prefix text[0, at) measured as HintedWidth measures it: a difference of the sums,
    // less the kerning with the character before the view and at the cuts of Qt's pieces
    // inside the prefix, gathered here as the prefixes grow.
    constexpr size_t kItem = AdvanceTable::kItemLength;
    const size_t end = first + text.size();
    int64_t before = 0;  // Sum(first) and the kerning before `first`, once a prefix is measured
    bool started = false;
    int64_t cutKerning = 0;
    size_t nextCut = first + kItem;
    size_t fitting = kNone;
    for (size_t space = NextSpace(first); space < end; space = NextSpace(space + 1)) {
        if (space > tabAt)
            return std::nullopt;
        int64_t prefix = 0;  // the empty prefix measures 0
        if (space > first) {
            if (!ExtendSums(space))
                return std::nullopt;
            if (!started) {
                before = Sum(first) + (first > 0 ? KerningBefore(first) : 0);
                started = true;
            }
            for (; nextCut < space; nextCut += kItem)
                cutKerning += KerningBefore(nextCut);
            prefix = Sum(space) - before - cutKerning;
        }
        if (Twips(prefix) > width)
            break;
        fitting = space - first;
    }
    return fitting;
}

void TwipMetrics::StartSums() {
    sums_.Restart(0);
    sumsFrom_ = 0;
    simpleEnd_ = 0;
    whole_ = Whole::Unknown;
    droppedCuts_.clear();
}

bool TwipMetrics::SumOn(size_t last) {
    AdvanceTable& table = *advances_;
    const char32_t* text = hinted_.data();
    size_t at = simpleEnd_;
    int64_t sum = sums_.back();
    if (at == 0) {  // the first character has no pair
        const char16_t unit = AdvanceTable::SimpleUnit(text[0]);
        if (unit == 0)
            return false;
        sum += table.Advance(unit);
        *sums_.Room(1) = sum;
        sums_.Grow(1);
        simpleEnd_ = at = 1;
    }
    // Printable ASCII pairs straight from the table of steps, in runs without a call: the
    // previous unit's row (the row of no steps after any other unit) and the character's offset
    // from U+0020 (below kPrintable for U+0020 to U+007E); any other pair through Step.
    constexpr unsigned kPrintable = 0x5F;
    constexpr unsigned kRow = AdvanceTable::kAsciiUnits;
    const int32_t* steps = table.AsciiSteps();
    int64_t* out = sums_.Room(last - at);
    const size_t from = at;
    const auto rowOf = [](char16_t unit) {
        const unsigned column = unit - 0x20U;
        return column < kPrintable ? column * kRow : AdvanceTable::kNoRow;
    };
    unsigned row = rowOf(AdvanceTable::SimpleUnit(text[at - 1]));
    while (at < last) {
        for (; at < last; ++at) {
            const unsigned column = text[at] - 0x20U;
            if (column >= kPrintable)
                break;
            const int32_t step = steps[row + column];
            if (step == AdvanceTable::kNoStep)
                break;
            sum += step;
            *out++ = sum;
            row = column * kRow;
        }
        if (at == last)
            break;
        const char16_t unit = AdvanceTable::SimpleUnit(text[at]);
        if (unit == 0)
            break;
        sum += table.Step(AdvanceTable::SimpleUnit(text[at - 1]), unit);
        *out++ = sum;
        row = rowOf(unit);
        ++at;
    }
    sums_.Grow(at - from);
    simpleEnd_ = at;
    return at == last;
}

int64_t TwipMetrics::KerningBefore(size_t at) {
    return advances_->Kerning(AdvanceTable::SimpleUnit(hinted_[at - 1]),
                              AdvanceTable::SimpleUnit(hinted_[at]));
}

void TwipMetrics::DropSumsBefore(size_t first) {
    constexpr size_t kItem = AdvanceTable::kItemLength;
    if (droppedCuts_.empty())
        droppedCuts_.assign(kItem, 0);
    for (size_t at = std::max<size_t>(sumsFrom_, 1); at < first; ++at)
        droppedCuts_[at % kItem] += KerningBefore(at);
    sums_.DropFront(first - sumsFrom_);
    sumsFrom_ = first;
}

std::optional<int64_t> TwipMetrics::RestWidth(size_t first) {
    if (whole_ == Whole::Unknown)
        MeasureWhole();
    if (whole_ == Whole::NotSimple || !ExtendSums(first))
        return std::nullopt;
    // The pieces of the rest are cut at first + k * kItem, k >= 1: the kerning there is the
    // whole text's at that residue less the kerning at the residue's indices through `first`.
    constexpr size_t kItem = AdvanceTable::kItemLength;
    const size_t residue = first % kItem;
    int64_t through = droppedCuts_.empty() ? 0 : droppedCuts_[residue];
    const size_t lowest = std::max<size_t>(sumsFrom_, 1);
    for (size_t at = first; at >= lowest; at -= kItem) {
        through += KerningBefore(at);
        if (at < lowest + kItem)
            break;
    }
    int64_t width = wholeWidth_ - Sum(first) - (wholeCuts_[residue] - through);
    if (first > 0)
        width -= KerningBefore(first);
    return width;
}

void TwipMetrics::MeasureWhole() {
    AdvanceTable& table = *advances_;
    constexpr size_t kItem = AdvanceTable::kItemLength;
    wholeCuts_.assign(kItem, 0);
    int64_t width = 0;
    char16_t previous = 0;
    for (size_t at = 0; at < hinted_.size(); ++at) {
        const char16_t unit = AdvanceTable::SimpleUnit(hinted_[at]);
        if (unit == 0) {
            whole_ = Whole::NotSimple;
            return;
        }
        width += table.Advance(unit);
        if (at > 0) {
            const int64_t kerning = table.Kerning(previous, unit);
            width += kerning;
            wholeCuts_[at % kItem] += kerning;
        }
        previous = unit;
    }
    wholeWidth_ = width;
    whole_ = Whole::Known;
}

void TwipMetrics::BeginMeasuring(std::u32string_view text) {
    hinted_ = text;
    hinting_ = true;
    sums_.clear();
    simpleEnd_ = 0;
    tabs_.clear();
    tabsScanned_ = 0;
    stopsAfter_.clear();
    spaceScannedFrom_ = std::u32string_view::npos;
    spaceFound_ = std::u32string_view::npos;
}

void TwipMetrics::EndMeasuring() noexcept {
    hinting_ = false;
    hinted_ = {};
    if (sums_.capacity() >= kKeptSums)
        sums_.Release();
    sums_.clear();
    simpleEnd_ = 0;
    if (tabs_.capacity() >= kKeptSums) {
        std::vector<size_t>().swap(tabs_);
        std::vector<int64_t>().swap(stopsAfter_);
    }
    tabs_.clear();
    tabsScanned_ = 0;
    stopsAfter_.clear();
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
        const quint32 glyph = GlyphOf(unit);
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

quint32 TwipMetrics::GlyphOf(char16_t unit) {
    if (!rawFont_ || !rawFont_->isValid())
        return 0;
    quint32& glyph = glyphs_[unit];
    if (glyph == kNoGlyph) {
        const QChar c(unit);
        quint32 index = 0;
        int count = 1;
        glyph = rawFont_->glyphIndexesForChars(&c, 1, &index, &count) ? index : 0;
    }
    return glyph;
}

QPaintDevice* TwipMetrics::Device() const {
    return device_.get();
}

}  // namespace impaginatore::host
