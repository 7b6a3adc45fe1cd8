#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace impaginatore::host {

// Text widths of one font from cached per-character advances and pair kerning, equal to what
// Qt's QFontMetricsF::horizontalAdvance gives for the same text, to the last bit.
//
// Qt measures a text as whole numbers of 1/64 of a device pixel (a twip here): the sum of the
// glyph advances after shaping, which for the characters below is each character's advance plus
// the kerning of each adjacent pair, except across the points where Qt cuts a long text into
// pieces of kItemLength UTF-16 units that it shapes apart. The table reproduces that sum in
// 64-bit integers, so any order of summation gives the same number; where Qt's own 32-bit sum
// wraps round (texts over 2^31 / 64 twips, some 20 metres) the table gives the true width.
//
// Only "simple" characters are measured this way: Latin letters, digits, punctuation, the
// Latin-1 and Latin Extended blocks and general punctuation, all of one script and direction and
// without marks. For anything else, and for a font whose shaping is not pairwise (ligatures,
// contextual forms: found by its GSUB features and by a probe against Qt when the table is
// made), callers measure with Qt.
class AdvanceTable {
  public:
    // Qt shapes a text in pieces of at most this many UTF-16 units; kerning does not cross them.
    static constexpr int kItemLength = 4096;
    // Widths are in this fraction of a device pixel.
    static constexpr int kUnitsPerPixel = 64;

    // The metrics must outlive the table.
    AdvanceTable(const QFont& font, const QFontMetricsF& metrics);

    // Whether widths in this font are sums of advances and pair kerning.
    bool Additive() const { return additive_; }

    // The UTF-16 unit that the device measures for `c` when c is simple (a control character
    // or separator is measured as a space), or 0 when c is not simple.
    static char16_t SimpleUnit(char32_t c) {
        if (c >= 0x20 && c < 0x7F)  // printable ASCII, most of any text: itself
            return static_cast<char16_t>(c);
        return OtherSimpleUnit(c);
    }

    // Advance of one simple unit, and kerning of the pair (a, b), in 1/64 pixel. Measured by Qt
    // the first time, from the tables after that.
    int64_t Advance(char16_t unit) {
        const int32_t advance = advances_[unit];
        return advance != kUnknown ? advance : MeasureAdvance(unit);
    }
    int64_t Kerning(char16_t a, char16_t b) {
        if (a < kDenseUnits && b < kDenseUnits && !denseKerning_.empty()) {
            const int32_t kerning = denseKerning_[static_cast<size_t>(a) * kDenseUnits + b];
            if (kerning != kUnknown)
                return kerning;
        }
        return MeasureKerning(a, b);
    }

    // Advance(unit) + Kerning(previous, unit): what `unit` adds to a text after `previous`.
    // Pairs of printable ASCII, most of any text, come from one table of both.
    int64_t Step(char16_t previous, char16_t unit) {
        const unsigned a = previous - 0x20U;
        const unsigned b = unit - 0x20U;
        if (a < kAsciiUnits && b < kAsciiUnits) {
            const int32_t step = asciiSteps_[a * kAsciiUnits + b];
            if (step != kUnknown)
                return step;
        }
        return MeasureStep(previous, unit);
    }

    // The table behind Step, for loops over printable ASCII text that look the pairs up
    // themselves: the step of (previous, unit) is at (previous - 0x20) * kAsciiUnits + unit -
    // 0x20, kNoStep until Step has measured it.
    static constexpr unsigned kAsciiUnits = 0x60;
    static constexpr int32_t kNoStep = std::numeric_limits<int32_t>::min();
    const int32_t* AsciiSteps() const { return asciiSteps_.data(); }
    // The offset in AsciiSteps of a row past the pairs that holds kNoStep alone: a loop that
    // keeps the previous unit's row takes it for a unit that is not printable ASCII, so that one
    // test of the step sends every other pair to Step.
    static constexpr unsigned kNoRow = kAsciiUnits * kAsciiUnits;

    // Width of `text` in 1/64 pixel, or nothing when a character is not simple or the font is
    // not additive.
    std::optional<int64_t> Width(std::u32string_view text);

  private:
    static constexpr int32_t kUnknown = kNoStep;  // not measured yet

    static char16_t OtherSimpleUnit(char32_t c);  // SimpleUnit of all but printable ASCII
    int64_t MeasureAdvance(char16_t unit);
    int64_t MeasureKerning(char16_t a, char16_t b);
    int64_t MeasureStep(char16_t previous, char16_t unit);
    int64_t Measure(const QString& text) const;  // Qt's width in 1/64 pixel
    bool ShapingIsPairwise(const QFont& font);

    const QFontMetricsF& metrics_;
    bool additive_ = false;
    // Advances of the 65,536 UTF-16 units, filled on first use; kUnknown until then.
    std::vector<int32_t> advances_;
    // Kerning of pairs of units below kDenseUnits in a dense square, the rest in a map.
    static constexpr int kDenseUnits = 0x180;
    std::vector<int32_t> denseKerning_;
    std::unordered_map<uint32_t, int32_t> sparseKerning_;
    // Step of each pair of units 0x20 to 0x7F, by (previous - 0x20) * kAsciiUnits + unit - 0x20;
    // kUnknown until first use; then the row at kNoRow, kUnknown for good.
    std::vector<int32_t> asciiSteps_;
};

}  // namespace impaginatore::host
