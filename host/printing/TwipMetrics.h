#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>
#include <cwchar>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <impaginatore/host/printing/AdvanceTable.h>
#include <impaginatore/host/printing/SumBuffer.h>
#include <impaginatore/surface/StdFont.h>

class QBuffer;
class QPaintDevice;
class QPdfWriter;

namespace impaginatore::host {

// Text measured in twips, the same on every surface of the host: on a PDF device of 1440 dots
// per inch (one device pixel is one twip), the printers' own kind of device, never on the
// screen, whose coarse pixels make text measure about 0.5% narrower. The printers and the
// on-screen picture boxes both measure through this, so a text breaks into the same lines on a
// preview as on paper. Its fonts (ToQFont) ask Qt for vertical hinting only, which measures
// with the faces' own advances: the same whatever hinting the machine's fontconfig sets.
class TwipMetrics {
  public:
    static constexpr int kResolution = 1440;  // dots per inch: one device pixel is one twip

    TwipMetrics();
    ~TwipMetrics();
    TwipMetrics(const TwipMetrics&) = delete;
    TwipMetrics& operator=(const TwipMetrics&) = delete;

    // The Qt font and its metrics for `font`, rebuilt when the font object is another one or
    // has changed since the last call. The references stay valid until the next call.
    const QFontMetricsF& Metrics(const std::shared_ptr<StdFont>& font);
    const QFont& Font(const std::shared_ptr<StdFont>& font);

    // Advance width of the text in twips. Between tabs, that of DeviceText(piece): what Qt's
    // horizontalAdvance gives, from cached advances where the font and the characters allow
    // (AdvanceTable), and without the wrap-round of Qt's 32-bit sum for texts wider than
    // 2^31 / 64 twips. Each tab advances to the next stop (TabStops.h) from the text's start.
    float TextWidth(const std::shared_ptr<StdFont>& font, std::u32string_view text);

    // The text cut at its tabs, as TextWidth lays it out: each run of characters between tabs,
    // and each tab on its own, with where it starts and its advance, in twips from the text's
    // start. A text without tabs is one piece. The views point into `text`.
    struct Piece {
        std::u32string_view text;
        double x = 0;
        double width = 0;
        bool tab = false;
    };
    std::vector<Piece> Pieces(const std::shared_ptr<StdFont>& font, std::u32string_view text);

    // The surfaces' measuring hint: while a text is announced, the width of a view into it is
    // a difference of running sums over the text, built as far as asked, so measuring the rest
    // of a long paragraph at every line costs no more than the first time. Same answers as
    // without the hint. `text` must stay valid until EndMeasuring.
    void BeginMeasuring(std::u32string_view text);
    void EndMeasuring() noexcept;
    // Surface::LastSpaceThatFits for a view into the announced text, from the running sums:
    // the same prefixes measured as TextWidth measures them, without a call for each. Nothing
    // for any other text, or when a prefix the search measures has a tab or a character that is
    // not simple.
    std::optional<size_t> LastSpaceThatFits(const std::shared_ptr<StdFont>& font,
                                            std::u32string_view text, float width);
    // The glyphs of DeviceText(text) in the font, placed where Qt's shaping places them (each
    // after the advances and pair kerning that TextWidth adds up), relative to the start of the
    // baseline; nothing when the cached advances do not measure this text (see AdvanceTable),
    // when the font lacks one of its glyphs, or when the font is underlined or struck out. A
    // printer draws such a run without shaping the line again.
    std::optional<QGlyphRun> GlyphRun(const std::shared_ptr<StdFont>& font,
                                      std::u32string_view text);

    // The font's line spacing in twips: the height of one line, whatever the text. Asked of Qt
    // once for each font: the engine asks it twice a line.
    float LineSpacing(const std::shared_ptr<StdFont>& font) {
        Refresh(font);
        if (!lineSpacing_)
            lineSpacing_ = static_cast<float>(metrics_->lineSpacing());
        return *lineSpacing_;
    }
    // The font's ascent in twips, as Metrics(font).ascent() gives it; kept with the font, as a
    // printer asks it at every line.
    double Ascent(const std::shared_ptr<StdFont>& font) {
        Refresh(font);
        return ascent_;
    }

    // A number that changes whenever the Qt font measured changes, and with it the face, the
    // advances and the glyphs below: what a caller keeps from them stays good while it is the
    // same. Never 0.
    uint64_t FontGeneration(const std::shared_ptr<StdFont>& font) {
        Refresh(font);
        return generation_;
    }
    // The cached advances of the current font, when its widths are their sums (AdvanceTable);
    // valid until the font changes.
    AdvanceTable& Advances() { return *advances_; }
    // The glyph of the current font's face that GlyphRun places for a simple UTF-16 unit, or 0
    // when the face lacks it (or there is no face: a GlyphRun must have been asked in this
    // font first).
    quint32 GlyphOf(char16_t unit);

    // The device everything is measured on, for laying out text as it measures.
    QPaintDevice* Device() const;

    // Whether `text` has a tab; a view into the announced text is answered from its tabs
    // found already, without searching it again.
    bool HasTab(std::u32string_view text) {
        return NextTab(text, 0) != std::u32string_view::npos;
    }

  private:
    // Inline, as every measurement asks it and the font hardly ever changes.
    void Refresh(const std::shared_ptr<StdFont>& font) {
        if (!metrics_ || cachedFont_ != font || cachedRevision_ != font->Revision())
            Rebuild(font);
    }
    void Rebuild(const std::shared_ptr<StdFont>& font);
    // Width in 1/64 twip of text without tabs.
    int64_t PieceWidth(std::u32string_view text);
    // Index in `text` of its first tab at or after `from`, or npos. Views into the announced
    // text find them in tabs_, so the rest of a long paragraph is not searched at every line.
    size_t NextTab(std::u32string_view text, size_t from) {
        // Once the announced text is searched through without finding a tab, no view into it
        // has one: answered here, as every measurement asks.
        if (hinting_ && tabs_.empty() && tabsScanned_ == hinted_.size() && !text.empty() &&
            text.data() >= hinted_.data() &&
            text.data() + text.size() <= hinted_.data() + hinted_.size()) {
            return std::u32string_view::npos;
        }
        return SearchTab(text, from);
    }
    size_t SearchTab(std::u32string_view text, size_t from);
    // Runs `step(piece, isTab, x, width)` over the pieces of a text that has a tab, with the
    // piece's start and advance in 1/64 twip, and gives back the text's width.
    template <typename Step>
    int64_t WalkPieces(std::u32string_view text, size_t firstTab, Step&& step);
    // The width of a view into the announced text with two tabs or more, from the stops that
    // each piece between two of its tabs moves on, kept for the whole text: measuring the rest
    // of a long paragraph with many tabs at every line costs no more than the first time.
    // Nothing for a text that is not such a view.
    std::optional<int64_t> HintedTabbedWidth(std::u32string_view text, size_t firstTab);
    // Whether `text` is a view into the announced text.
    bool InHinted(std::u32string_view text) const {
        return hinting_ && !text.empty() && text.data() >= hinted_.data() &&
               text.data() + text.size() <= hinted_.data() + hinted_.size();
    }
    // Width in 1/64 twip of text[first, last) of the announced text, or nothing when a
    // character there is not simple or the view starts behind the sums kept.
    std::optional<int64_t> HintedWidth(size_t first, size_t last);
    // Readies the sums for views that start at `first`: false when it lies behind them.
    bool SumsReach(size_t first);
    // Index of the first space of the announced text at or after `from`, or npos; remembers
    // the stretch it found without one, so a word of many lines is scanned once.
    size_t NextSpace(size_t from) {
        if (from < spaceScannedFrom_ || from > spaceFound_) {
            spaceScannedFrom_ = from;
            spaceFound_ = FindSpace(from);
        }
        return spaceFound_;
    }
    // hinted_.find(U' ', from), by the C library's vectorised wide-character search (its
    // characters are 32 bits here, as the text's are).
    size_t FindSpace(size_t from) const {
        static_assert(sizeof(wchar_t) == sizeof(char32_t));
        if (from >= hinted_.size())
            return std::u32string_view::npos;
        const auto* begin = reinterpret_cast<const wchar_t*>(hinted_.data());
        const wchar_t* found = std::wmemchr(begin + from, L' ', hinted_.size() - from);
        return found == nullptr ? std::u32string_view::npos
                                : static_cast<size_t>(found - begin);
    }
    void StartSums();
    // Extends the sums through character `last`; false at a character that is not simple.
    // Inline, as most calls find the sums far enough already.
    bool ExtendSums(size_t last) { return simpleEnd_ >= last || SumOn(last); }
    bool SumOn(size_t last);  // ExtendSums past simpleEnd_
    int64_t Sum(size_t at) const { return sums_[at - sumsFrom_]; }
    // Kerning of the pair that ends at character `at` (at least 1) of the announced text.
    int64_t KerningBefore(size_t at);
    void DropSumsBefore(size_t first);
    // Width of text[first, end) from the whole text's width.
    std::optional<int64_t> RestWidth(size_t first);
    void MeasureWhole();
    int64_t QtWidth(std::u32string_view text);

    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QPdfWriter> device_;
    // The object last measured, held so that a new object at the same address is not taken for
    // it.
    std::shared_ptr<StdFont> cachedFont_;
    uint64_t cachedRevision_ = 0;
    QFont qfont_;
    uint64_t generation_ = 0;
    std::optional<QFontMetricsF> metrics_;
    // metrics_'s ascent, asked at every line printed.
    qreal ascent_ = 0;
    std::optional<AdvanceTable> advances_;  // of qfont_, made with it
    std::optional<float> lineSpacing_;       // of qfont_, from its first use
    // qfont_'s own face at its pixel size, and its glyph for each UTF-16 unit (kNoGlyph until
    // first use). Both made on the first GlyphRun after a change of font.
    std::optional<QRawFont> rawFont_;
    std::vector<quint32> glyphs_;
    QList<quint32> runGlyphs_;
    QList<QPointF> runPositions_;

    // The announced text and its running sums: sums_[i] is the width of its first sumsFrom_ + i
    // characters without regard to Qt's pieces, for sumsFrom_ + i up to simpleEnd_; the first
    // character that is not simple stops the sums. The views of the engine start where its
    // lines start, which only move on: the sums far behind the latest start are dropped, so a
    // long paragraph keeps a window of them, not eight bytes a character. Empty until the first
    // hinted measurement.
    std::u32string_view hinted_;
    bool hinting_ = false;
    SumBuffer sums_;
    size_t sumsFrom_ = 0;
    size_t simpleEnd_ = 0;  // the sums cover text[0, simpleEnd_) when it is below the size
    // For the rest of a long text, measured at every line: the whole text's width, and by index
    // modulo the length of Qt's pieces the kerning before each character, over the whole text
    // and over the characters whose sums were dropped (a view cuts pieces at the indices of
    // its start's residue).
    enum class Whole : uint8_t { Unknown, Known, NotSimple };
    Whole whole_ = Whole::Unknown;
    int64_t wholeWidth_ = 0;
    std::vector<int64_t> wholeCuts_;
    std::vector<int64_t> droppedCuts_;  // empty until sums are first dropped
    // The positions of the announced text's tabs in [0, tabsScanned_), found as views ask.
    std::vector<size_t> tabs_;
    size_t tabsScanned_ = 0;
    // No space lies in [spaceScannedFrom_, spaceFound_) of the announced text.
    size_t spaceScannedFrom_ = std::u32string_view::npos;
    size_t spaceFound_ = std::u32string_view::npos;
    // stopsAfter_[j]: the stops from where tab 0 of the announced text lands to where tab j
    // lands, with stops of stopWidth_ (1/64 twip). A tab lands on a stop, so the stops the piece
    // after it moves the next one on depend on that piece alone, wherever a view starts.
    std::vector<int64_t> stopsAfter_;
    int64_t stopWidth_ = 0;
};

}  // namespace impaginatore::host
