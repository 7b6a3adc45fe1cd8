#include "host/printing/AdvanceTable.h"

#include <QRawFont>
#include <QString>
#include <cmath>
#include <limits>

namespace impaginatore::host {

namespace {

// GSUB features that Qt applies by default and that join or change characters by their
// neighbours: a font with any of them is not measured by pairs. (Composition, ccmp, acts on
// marks, which are never simple.)
bool HasContextualSubstitution(const QByteArray& gsub) {
    const auto u16 = [&gsub](qsizetype at) -> int {
        if (at < 0 || at + 2 > gsub.size())
            return -1;
        return (static_cast<uint8_t>(gsub[at]) << 8) | static_cast<uint8_t>(gsub[at + 1]);
    };
    if (gsub.isEmpty())
        return false;
    const int featureList = u16(6);
    const int count = u16(featureList);
    if (featureList < 0 || count < 0)
        return true;  // a table we cannot read: do not trust pairs
    for (int i = 0; i < count; ++i) {
        const qsizetype record = featureList + 2 + 6 * i;
        if (record + 4 > gsub.size())
            return true;
        const QByteArray tag = gsub.mid(record, 4);
        if (tag == "liga" || tag == "clig" || tag == "calt" || tag == "rlig")
            return true;
    }
    return false;
}

// Texts over simple characters where shaping that is not pairwise would show: ligatures,
// contextual forms, kerning with spaces and punctuation, long runs.
constexpr const char16_t* kProbes[] = {
    u"fi fl ff ffi ffl ft fj st ct Th Qu",
    u"officina affluente difficile",
    u"\u201cVa\u2019 bene\u201d, disse \u2013 forse\u2026 \u00abAVVISO\u00bb",
    u"1/2 10:30 -- 3.14159 (A) [V] {W} T. Y, L' AT AV AW AY FA PA To Te Vo Wa Ya",
    u"... !? ;: \u00e0\u00e8\u00e9\u00ec\u00f2\u00f9 \u00c0\u00c8\u00c9 \u00df \u00e6 \u0153",
    u" leading and trailing  spaces ",
};

}  // namespace

AdvanceTable::AdvanceTable(const QFont& font, const QFontMetricsF& metrics)
    : metrics_(metrics),
      advances_(0x10000, kUnknown),
      asciiSteps_(static_cast<size_t>(kAsciiUnits + 1) * kAsciiUnits, kUnknown) {
    additive_ = ShapingIsPairwise(font);
}

char16_t AdvanceTable::OtherSimpleUnit(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029)
        return u' ';  // the device measures and draws these as a space
    if (c < 0x7F)
        return static_cast<char16_t>(c);
    if (c >= 0xA0 && c < 0x250 && c != 0xAD)  // Latin-1 and Latin Extended; not the soft hyphen
        return static_cast<char16_t>(c);
    if ((c >= 0x2010 && c < 0x2028) || (c >= 0x2030 && c < 0x205F) || c == 0x20AC)
        return static_cast<char16_t>(c);  // dashes, quotes, ellipsis, primes, the euro sign
    return 0;
}

int64_t AdvanceTable::Measure(const QString& text) const {
    const double width = metrics_.horizontalAdvance(text) * kUnitsPerPixel;
    return static_cast<int64_t>(std::llround(width));
}

bool AdvanceTable::ShapingIsPairwise(const QFont& font) {
    if (HasContextualSubstitution(QRawFont::fromFont(font).fontTable("GSUB")))
        return false;
    // Qt's widths must be whole numbers of 1/64 pixel for sums of them to be exact.
    for (const char16_t* probe : kProbes) {
        const QString text = QString::fromUtf16(probe);
        const double width = metrics_.horizontalAdvance(text) * kUnitsPerPixel;
        if (width != std::floor(width))
            return false;
    }
    additive_ = true;  // so that Width answers while the probes are compared
    for (const char16_t* probe : kProbes) {
        const QString text = QString::fromUtf16(probe);
        std::u32string wide;
        for (QChar c : text)
            wide.push_back(c.unicode());
        if (Width(wide) != Measure(text))
            return false;
    }
    return true;
}

int64_t AdvanceTable::MeasureAdvance(char16_t unit) {
    int32_t& advance = advances_[unit];
    if (advance == kUnknown)
        advance = static_cast<int32_t>(Measure(QString(QChar(unit))));
    return advance;
}

int64_t AdvanceTable::MeasureStep(char16_t previous, char16_t unit) {
    const int64_t step = Advance(unit) + Kerning(previous, unit);
    const unsigned a = previous - 0x20U;
    const unsigned b = unit - 0x20U;
    if (a < kAsciiUnits && b < kAsciiUnits && step > kUnknown &&
        step <= std::numeric_limits<int32_t>::max()) {
        asciiSteps_[a * kAsciiUnits + b] = static_cast<int32_t>(step);
    }
    return step;
}

int64_t AdvanceTable::MeasureKerning(char16_t a, char16_t b) {
    int32_t* slot;
    if (a < kDenseUnits && b < kDenseUnits) {
        if (denseKerning_.empty())
            denseKerning_.assign(kDenseUnits * kDenseUnits, kUnknown);
        slot = &denseKerning_[static_cast<size_t>(a) * kDenseUnits + b];
    } else {
        const auto [it, added] =
            sparseKerning_.try_emplace((static_cast<uint32_t>(a) << 16) | b, kUnknown);
        slot = &it->second;
    }
    if (*slot == kUnknown) {
        const QChar pair[2] = {QChar(a), QChar(b)};
        *slot = static_cast<int32_t>(Measure(QString(pair, 2)) - Advance(a) - Advance(b));
    }
    return *slot;
}

std::optional<int64_t> AdvanceTable::Width(std::u32string_view text) {
    if (!additive_)
        return std::nullopt;
    int64_t width = 0;
    char16_t previous = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = SimpleUnit(text[i]);
        if (unit == 0)
            return std::nullopt;
        width += Advance(unit);
        if (i % kItemLength != 0)
            width += Kerning(previous, unit);
        previous = unit;
    }
    return width;
}

}  // namespace impaginatore::host
