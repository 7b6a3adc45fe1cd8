// The host's text widths come from cached advances and running sums: they must be exactly what
// Qt's own measurement gives for the same text, for every font and every piece of a paragraph,
// or the lines (and the preview) would break elsewhere than they always did.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <QPainter>
#include "engine/Impaginatore.h"
#include "host/desktop/QtHost.h"
#include "host/printing/DeviceText.h"
#include "host/printing/FontConversion.h"
#include "host/printing/PdfFilePrinter.h"
#include "host/printing/TabStops.h"
#include "host/printing/TwipMetrics.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore {
namespace {

using host::TwipMetrics;

// Qt's width of the text on the printers' kind of device: the measurement the cache replaces.
// Each run between tabs is measured by Qt alone, and each tab moves on to the next multiple of
// the default tab size times Qt's width of a space.
class QtReference {
  public:
    explicit QtReference(const StdFont& font) : device_(&buffer_) {
        device_.setResolution(TwipMetrics::kResolution);
        metrics_.emplace(QFont(host::ToQFont(font), &device_), &device_);
    }
    float Width(std::u32string_view text) const {
        const double stop =
            host::kDefaultTabSize * metrics_->horizontalAdvance(QStringLiteral(" "));
        double x = 0;
        for (size_t start = 0;;) {
            const size_t tab = text.find(U'\t', start);
            const std::u32string_view run = text.substr(start, tab - start);
            x += metrics_->horizontalAdvance(host::DeviceText(run));
            if (tab == std::u32string_view::npos)
                return static_cast<float>(x);
            x = (std::floor(x / stop) + 1) * stop;
            start = tab + 1;
        }
    }

  private:
    QBuffer buffer_;
    QPdfWriter device_;
    std::optional<QFontMetricsF> metrics_;
};

// Prose with the kerning pairs, accents and punctuation of Italian text, now and then a control
// character, a character outside the Latin blocks, a combining mark or one beyond the BMP (one in
// `rareOneIn` characters; never with 0).
std::u32string MixedText(std::mt19937& random, size_t length, unsigned rareOneIn = 400) {
    static const std::u32string kCommon =
        U"aeiou aeiou lnrst cdmpv AVWTYLFP .,;:'?!\u00e0\u00e8\u00e9\u00ec\u00f2\u00f9"
        U"\u00ab\u00bb\u2019\u201c\u201d\u2013\u2026 0123456789 fi ffl To Wa Ye";
    static const std::u32string kRare = U"\t\r\n\u0301\u4e2d\u05d0\U0001F600\u00ad\u200b";
    std::u32string text;
    while (text.size() < length) {
        if (rareOneIn != 0 && random() % rareOneIn == 0)
            text += kRare[random() % kRare.size()];
        else
            text += kCommon[random() % kCommon.size()];
    }
    return text;
}

std::shared_ptr<StdFont> FontNamed(const char* name, double points, bool italic = false) {
    auto font = std::make_shared<StdFont>(name, points);
    font->SetItalic(italic);
    return font;
}

struct FontRow {
    const char* name;
    double points;
    bool italic;
    const char* why;
};

const FontRow kFonts[] = {
    {"Liberation Serif", 11, false, "the benchmark's face: cached advances and pair kerning"},
    {"Liberation Sans", 9.75, true, "another kerned face, italic, at a size in 0.05 pt steps"},
    {"Liberation Mono", 10, false, "a face without kerning"},
    {"DejaVu Sans", 10, false, "a face with ligatures: measured by Qt, never by pairs"},
};

TEST(TwipMetrics, WidthsAreQtsForEveryPieceOfText) {
    std::mt19937 random(9);
    for (const FontRow& row : kFonts) {
        SCOPED_TRACE(row.why);
        const auto font = FontNamed(row.name, row.points, row.italic);
        const QtReference qt(*font);
        TwipMetrics metrics;
        for (int round = 0; round < 300; ++round) {
            const std::u32string text = MixedText(random, 1 + random() % 120);
            ASSERT_EQ(qt.Width(text), metrics.TextWidth(font, text))
                << host::DeviceText(text).toStdString();
        }
    }
}

TEST(TwipMetrics, OneCharacterMeasuresAsQtMeasuresIt) {
    // A text of one character is answered from its advance: every kind of character, alone and
    // as a one-character view into an announced paragraph (after another character, whose
    // kerning with it the width leaves out), in every kind of face.
    const std::u32string kCharacters =
        U" aAVWTYfi.,'\u00e0\u00e8\u00ab\u2019\u201c\u2013\u2026\u20ac\u00a0\t\r\n\u0085\u00ad"
        U"\u0301\u200b\u2028\u4e2d\u05d0\U0001F600\u007f";
    for (const FontRow& row : kFonts) {
        SCOPED_TRACE(row.why);
        const auto font = FontNamed(row.name, row.points, row.italic);
        const QtReference qt(*font);
        TwipMetrics metrics;
        for (size_t i = 0; i < kCharacters.size(); ++i) {
            const std::u32string_view alone(&kCharacters[i], 1);
            SCOPED_TRACE("U+" + QString::number(static_cast<uint>(alone[0]), 16).toStdString());
            EXPECT_EQ(qt.Width(alone), metrics.TextWidth(font, alone));
        }
        const std::u32string paragraph = U"AV" + kCharacters + U"To";
        metrics.BeginMeasuring(paragraph);
        // The sums first reach past the characters, as the line breaker's measuring takes them.
        EXPECT_EQ(qt.Width(paragraph), metrics.TextWidth(font, paragraph));
        for (size_t i = 1; i < paragraph.size(); ++i) {
            const std::u32string_view view = std::u32string_view(paragraph).substr(i, 1);
            SCOPED_TRACE("U+" + QString::number(static_cast<uint>(view[0]), 16).toStdString());
            EXPECT_EQ(qt.Width(view), metrics.TextWidth(font, view));
        }
        metrics.EndMeasuring();
    }
}

TEST(TwipMetrics, EachFontObjectMeasuresAsItsOwnFont) {
    // Font objects that ask for the same Qt font share one set of tables; any that differs, or
    // one changed since it was last measured, must be measured in its own font.
    const auto serif = FontNamed("Liberation Serif", 11);
    const auto sameAgain = FontNamed("Liberation Serif", 11);
    const auto bold = FontNamed("Liberation Serif", 11);
    bold->SetBold(true);
    const auto larger = FontNamed("Liberation Serif", 11.5);
    const auto changed = FontNamed("Liberation Serif", 11);
    struct Step {
        std::shared_ptr<StdFont> font;
        const char* why;
    };
    const Step steps[] = {
        {serif, "the first font"},
        {sameAgain, "another object of the same font"},
        {bold, "the same face in bold"},
        {serif, "back to the first"},
        {larger, "another size"},
        {sameAgain, "the same font once more"},
        {changed, "an object about to change, measured as it is first"},
    };
    const std::u32string text = U"AVANTI, Tommaso: \u201cVa\u2019 bene\u201d fino a l\u00ec.";
    TwipMetrics metrics;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.why);
        EXPECT_EQ(QtReference(*step.font).Width(text), metrics.TextWidth(step.font, text));
    }
    changed->SetItalic(true);
    EXPECT_EQ(QtReference(*changed).Width(text), metrics.TextWidth(changed, text))
        << "the same object, italic since";
    EXPECT_NE(metrics.TextWidth(serif, text), metrics.TextWidth(changed, text));
}

TEST(TwipMetrics, HintedPiecesOfAParagraphMeasureAsWithoutTheHint) {
    std::mt19937 random(10);
    for (const FontRow& row : kFonts) {
        SCOPED_TRACE(row.why);
        const auto font = FontNamed(row.name, row.points, row.italic);
        const QtReference qt(*font);
        TwipMetrics metrics;
        // Longer than several of the pieces Qt shapes apart (4096 units), so that the cut
        // points, where Qt kerns no pair, fall inside the views.
        // Rare characters only in the last part: the sums cover the rest, and stop there.
        const std::u32string paragraph = MixedText(random, 16000, 0) + MixedText(random, 4000);
        const std::u32string_view view(paragraph);
        metrics.BeginMeasuring(view);
        for (int round = 0; round < 300; ++round) {
            const size_t first = random() % (round % 4 == 1 ? 8000 : paragraph.size());
            // Short pieces like the wrap's prefixes, long ones across Qt's cut points inside
            // the part the sums cover, and the rest of the paragraph like the last-line test.
            const size_t kind = round % 4;
            const size_t length = kind == 0   ? paragraph.size() - first
                                  : kind == 1 ? random() % (paragraph.size() - first)
                                              : random() % 200;
            const std::u32string_view piece = view.substr(first, length);
            ASSERT_EQ(qt.Width(piece), metrics.TextWidth(font, piece))
                << "characters " << first << " to " << first + piece.size();
        }
        // A change of font while the hint stands: the sums are made again in the new font.
        font->SetSize(row.points + 1);
        const QtReference larger(*font);
        const std::u32string_view rest = view.substr(137);
        EXPECT_EQ(larger.Width(rest), metrics.TextWidth(font, rest));
        metrics.EndMeasuring();
        EXPECT_EQ(larger.Width(rest), metrics.TextWidth(font, rest));
    }
}

// A paragraph far longer than the sums kept behind a view's start, measured as the engine does:
// views from line starts that only move on, the rest of the paragraph from each, and now and
// then a line behind (printed once the paragraph is wrapped) or a long view ahead. Every width
// is the one measured without the hint.
TEST(TwipMetrics, HintedViewsOfALongParagraphMeasureAsWithoutTheHint) {
    struct Row {
        const char* why;
        FontRow font;
        unsigned rareOneIn;  // characters that are not simple, one in so many; 0 for none
        size_t notSimpleAt;  // where one is put, past the end for none
        unsigned tabOneIn;   // tabs about one in so many characters; 0 for none
    };
    const Row rows[] = {
        {"simple characters throughout: the rest from the whole width", kFonts[0], 0, SIZE_MAX, 0},
        {"an italic face, another kerning", kFonts[1], 0, SIZE_MAX, 0},
        {"one character that is not simple near the end: the rest is measured on its own",
         kFonts[0], 0, 190000, 0},
        {"characters that are not simple all through", kFonts[0], 3000, SIZE_MAX, 0},
        {"tabs all through: the rest from the stops of the pieces between them", kFonts[0], 0,
         SIZE_MAX, 30},
        {"tabs and, near the end, a character that is not simple", kFonts[1], 0, 190000, 300},
    };
    std::mt19937 random(21);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const auto font = FontNamed(row.font.name, row.font.points, row.font.italic);
        std::u32string paragraph = MixedText(random, 200000, row.rareOneIn);
        for (size_t at = 0; row.tabOneIn != 0 && at < paragraph.size();
             at += 1 + random() % (2 * row.tabOneIn)) {
            paragraph[at] = U'\t';
        }
        if (row.notSimpleAt < paragraph.size())
            paragraph[row.notSimpleAt] = U'\u4e2d';
        const std::u32string_view view(paragraph);
        TwipMetrics plain;  // never told of the paragraph
        TwipMetrics metrics;
        metrics.BeginMeasuring(view);
        size_t checked = 0;
        for (size_t start = 0, step = 0; start < paragraph.size();
             start += 40 + random() % 80, ++step) {
            // The rest at every line, as the last-line test asks; measuring it without the sums
            // takes as long as the rest, so that is compared now and then (and the rest with
            // characters Qt measures is asked only then).
            const std::u32string_view rest = view.substr(start);
            const bool compareRest = step % 97 == 0;
            if (compareRest || (row.rareOneIn == 0 && row.notSimpleAt == SIZE_MAX)) {
                const float restWidth = metrics.TextWidth(font, rest);
                if (compareRest) {
                    ASSERT_EQ(plain.TextWidth(font, rest), restWidth) << "the rest from " << start;
                    ++checked;
                }
            }
            for (size_t length : {size_t{1}, size_t{7}, size_t{60}, size_t{130}}) {
                const std::u32string_view piece = view.substr(start, length);
                ASSERT_EQ(plain.TextWidth(font, piece), metrics.TextWidth(font, piece))
                    << "characters " << start << " to " << start + piece.size();
            }
            if (step % 50 == 7) {
                const size_t behind = random() % (start + 1);
                const std::u32string_view line = view.substr(behind, 100);
                ASSERT_EQ(plain.TextWidth(font, line), metrics.TextWidth(font, line))
                    << "a line behind, from " << behind;
            }
            if (step % 300 == 11) {
                const std::u32string_view ahead = view.substr(start, 3 * 4096 + random() % 9000);
                ASSERT_EQ(plain.TextWidth(font, ahead), metrics.TextWidth(font, ahead))
                    << "a long view from " << start;
            }
        }
        metrics.EndMeasuring();
        EXPECT_GT(checked, 20U);
    }
}

// The line breaker's search for a break space, prefix by prefix: the index of the last space
// before the first whose preceding text is wider than `width`, or npos.
size_t LastSpaceByPrefixes(TwipMetrics& metrics, const std::shared_ptr<StdFont>& font,
                           std::u32string_view text, float width) {
    size_t fitting = std::u32string_view::npos;
    for (size_t at = text.find(U' '); at != std::u32string_view::npos;
         at = text.find(U' ', at + 1)) {
        if (metrics.TextWidth(font, text.substr(0, at)) > width)
            break;
        fitting = at;
    }
    return fitting;
}

// The widths a search is asked with: a prefix's own width (text exactly as wide as the line
// fits) and a hair either side of it, for the first spaces, some spread over the text and the
// first past each of Qt's cut points from its start; and widths that no prefix or every
// prefix fits.
std::vector<float> WidthsAround(TwipMetrics& metrics, const std::shared_ptr<StdFont>& font,
                                std::u32string_view text) {
    std::vector<size_t> spaces;
    for (size_t at = text.find(U' '); at != std::u32string_view::npos;
         at = text.find(U' ', at + 1)) {
        spaces.push_back(at);
    }
    std::vector<float> widths = {0, -1, 1e9F, std::nanf("")};
    const size_t spread = std::max<size_t>(1, spaces.size() / 20);
    constexpr size_t kItem = host::AdvanceTable::kItemLength;
    for (size_t i = 0; i < spaces.size(); ++i) {
        const bool pastCut = i > 0 && spaces[i] / kItem != spaces[i - 1] / kItem;
        if (i < 10 || i % spread == 0 || pastCut) {
            const float prefix = metrics.TextWidth(font, text.substr(0, spaces[i]));
            widths.insert(widths.end(), {prefix, std::nextafter(prefix, 0.0F),
                                         std::nextafter(prefix, 1e30F)});
        }
    }
    return widths;
}

// Each line's search for its break space, answered from the sums in one call, is the search
// made prefix by prefix with TextWidth, wherever the view starts and whatever the line's width.
TEST(TwipMetrics, TheLastSpaceThatFitsIsTheOneThePrefixesGive) {
    struct Row {
        const char* why;
        FontRow font;
        std::u32string paragraph;
        size_t first;      // where the view starts
        size_t length;     // how long it is, at most
        bool answered;     // whether the sums must answer (else the answer may be nothing)
    };
    std::mt19937 random(23);
    const std::u32string prose = MixedText(random, 30000, 0);
    const std::u32string farProse = MixedText(random, 200000, 0);
    std::u32string tabbed = prose;
    tabbed[130] = U'\t';
    std::u32string notSimple = prose;
    notSimple[400] = U'\u4e2d';
    const std::u32string spaces = U"   AV To  Wa, \u00e8 \u201cYe\u201d   fi ffl  " + prose;
    const Row rows[] = {
        {"a view from the paragraph's start", kFonts[0], prose, 0, 400, true},
        {"a view after a kerned pair: no kerning with the character before it", kFonts[0],
         prose, 1777, 400, true},
        {"an italic face's kerning", kFonts[1], prose, 311, 400, true},
        {"a face without kerning", kFonts[2], prose, 95, 400, true},
        {"a face with ligatures, measured by Qt: the prefixes are asked", kFonts[3], prose, 40,
         400, false},
        {"leading spaces and runs of them: empty prefixes", kFonts[0], spaces, 0, 300, true},
        {"a view across Qt's cut points, where no pair is kerned", kFonts[0], prose, 4000, 9000,
         true},
        {"a tab in the view", kFonts[0], tabbed, 100, 400, false},
        {"a character that is not simple inside the view", kFonts[0], notSimple, 200, 400,
         false},
        {"a character that is not simple after the view", kFonts[0], notSimple, 10, 380, true},
        {"far into a long paragraph, the sums behind dropped", kFonts[0], farProse, 150000, 400,
         true},
        {"the rest of a long paragraph from far into it", kFonts[1], farProse, 190001,
         SIZE_MAX, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const auto font = FontNamed(row.font.name, row.font.points, row.font.italic);
        const std::u32string_view paragraph(row.paragraph);
        const std::u32string_view view = paragraph.substr(row.first, row.length);
        TwipMetrics plain;  // never told of the paragraph
        TwipMetrics metrics;
        metrics.BeginMeasuring(paragraph);
        // Lines before the view, as the wrap measures them, so that the sums move on.
        for (size_t start = 0; start + 200 < row.first; start += 100 + random() % 20000)
            metrics.TextWidth(font, paragraph.substr(start, 150));
        for (const float width : WidthsAround(plain, font, view)) {
            const std::optional<size_t> answer = metrics.LastSpaceThatFits(font, view, width);
            if (row.answered) {
                ASSERT_TRUE(answer.has_value()) << "width " << width;
            }
            if (answer) {
                ASSERT_EQ(LastSpaceByPrefixes(plain, font, view, width), *answer)
                    << "width " << width;
            }
        }
        metrics.EndMeasuring();
        EXPECT_FALSE(metrics.LastSpaceThatFits(font, view, 5000).has_value())
            << "the hint withdrawn";
    }
}

// How a MetricsSurface measures: every piece on its own, views of the announced paragraph from
// the sums, and also each line's break space from them in one call.
enum class Measuring { Plain, Hinted, HintedAnswering };

// Measures through TwipMetrics as the printers do, announcing each paragraph to it or not, and
// keeps the lines printed.
class MetricsSurface final : public Surface {
  public:
    explicit MetricsSurface(Measuring measuring)
        : hinted_(measuring != Measuring::Plain),
          answering_(measuring == Measuring::HintedAnswering) {}

    const std::vector<std::u32string>& Lines() const { return lines_; }

    float CurrentX() const override { return x_; }
    void SetCurrentX(float x) override { x_ = x; }
    float CurrentY() const override { return y_; }
    void SetCurrentY(float y) override { y_ = y; }
    float ScaleWidth() const override { return 11906; }
    float ScaleHeight() const override { return 16838; }
    int ScaleMode() const override { return 1; }
    float TextWidth(std::u32string_view text) override { return metrics_.TextWidth(font_, text); }
    float TextHeight(std::u32string_view) override { return metrics_.LineSpacing(font_); }
    void BeginMeasuring(std::u32string_view text) override {
        if (hinted_)
            metrics_.BeginMeasuring(text);
    }
    void EndMeasuring() noexcept override {
        if (hinted_)
            metrics_.EndMeasuring();
    }
    std::optional<std::size_t> LastSpaceThatFits(std::u32string_view text, float width) override {
        if (!answering_)
            return std::nullopt;
        const std::optional<std::size_t> answer = metrics_.LastSpaceThatFits(font_, text, width);
        answers_ += answer ? 1 : 0;
        return answer;
    }
    // How many searches the sums answered.
    int Answers() const { return answers_; }
    void Print(std::u32string_view text) override {
        lines_.emplace_back(text);
        y_ += TextHeight(text);
        x_ = 0;
    }
    void PaintPicture(const Picture&, float, float) override {}
    std::shared_ptr<StdFont> Font() const override { return font_; }
    void SetFont(std::shared_ptr<StdFont> font) override { font_ = std::move(font); }
    int32_t ForeColor() const override { return 0; }
    void SetForeColor(int32_t) override {}

  protected:
    double PixelsPerInch() const override { return TwipMetrics::kResolution; }

  private:
    bool hinted_;
    bool answering_;
    int answers_ = 0;
    TwipMetrics metrics_;
    std::shared_ptr<StdFont> font_ = std::make_shared<StdFont>("Liberation Serif", 11);
    std::vector<std::u32string> lines_;
    float x_ = 0;
    float y_ = 0;
};

// Lays `paragraph` out through the engine with and without the measuring hint: the same lines,
// and the same page counts from three places in it. Gives back how many break spaces the sums
// answered.
int ExpectTheSameLinesHintedOrNot(const std::u32string& paragraph) {
    host::QtHost qtHost;
    Impaginatore engine(qtHost);
    engine.SetFont(FontNamed("Liberation Serif", 11));
    engine.ScalaMargini = 7;
    engine.LeftMargin = engine.RightMargin = engine.TopMargin = engine.DownMargin = 2;
    engine.Align = 3;
    struct Outcome {
        std::vector<std::u32string> lines;
        std::vector<int32_t> counts;
    };
    int answers = 0;
    const auto layOut = [&](Measuring measuring) {
        const auto surface = std::make_shared<MetricsSurface>(measuring);
        EXPECT_TRUE(engine.PrintTextToObject(paragraph, surface));
        Outcome outcome{surface->Lines(), {}};
        for (int32_t start : {1, 70001, 140001}) {
            int32_t lastChar = 0;
            EXPECT_TRUE(engine.GetNextPageForObject(paragraph, start, lastChar, surface));
            outcome.counts.push_back(lastChar);
        }
        answers += surface->Answers();
        return outcome;
    };
    const Outcome plain = layOut(Measuring::Plain);
    EXPECT_GT(plain.lines.size(), 1000U);
    for (const Measuring measuring : {Measuring::Hinted, Measuring::HintedAnswering}) {
        SCOPED_TRACE(measuring == Measuring::Hinted ? "widths from the sums"
                                                    : "and the break spaces from them");
        const Outcome hinted = layOut(measuring);
        EXPECT_EQ(plain.lines.size(), hinted.lines.size());
        for (size_t i = 0; i < std::min(plain.lines.size(), hinted.lines.size()); ++i) {
            if (plain.lines[i] != hinted.lines[i]) {
                ADD_FAILURE() << "line " << i + 1 << " differs";
                break;
            }
        }
        EXPECT_EQ(plain.counts, hinted.counts);
    }
    return answers;
}

// Through the engine: a paragraph longer than twice the sums kept behind a line's start breaks
// into the same lines, and counts the same pages, as when every piece is measured on its own;
// with tabs all through it too.
TEST(TwipMetrics, ALongParagraphBreaksAsWhenEveryPieceIsMeasuredOnItsOwn) {
    for (const unsigned tabOneIn : {0U, 40U}) {
        SCOPED_TRACE(tabOneIn == 0 ? "without tabs" : "with tabs all through");
        std::mt19937 random(22);
        std::u32string paragraph = MixedText(random, 150000, 0);
        for (size_t at = 0; tabOneIn != 0 && at < paragraph.size();
             at += 1 + random() % (2 * tabOneIn)) {
            paragraph[at] = U'\t';
        }
        const int answers = ExpectTheSameLinesHintedOrNot(paragraph);
        // With tabs, a line's search reaches one and is left to TextWidth.
        if (tabOneIn == 0) {
            EXPECT_GT(answers, 1000) << "the sums answer the breaker's searches";
        }
    }
}

// Qt adds a text's width in 32 bits of 1/64 twip: past about 33.5 million twips the sum wraps
// round to a negative width. The host measures such a text as wide as it is.
TEST(TwipMetrics, AVeryLongTextIsNotMeasuredNegative) {
    const auto font = FontNamed("Liberation Serif", 11);
    TwipMetrics metrics;
    const float x = metrics.TextWidth(font, U"x");
    ASSERT_EQ(2 * x, metrics.TextWidth(font, U"xx")) << "the test needs a letter without kerning";
    const std::u32string text(500000, U'x');
    EXPECT_EQ(500000.0F * x, metrics.TextWidth(font, text));
    metrics.BeginMeasuring(text);
    EXPECT_EQ(500000.0F * x, metrics.TextWidth(font, text));
    metrics.EndMeasuring();
    // Characters Qt measures itself take the same road, piece by piece.
    const std::u32string chinese(100000, U'\u4e2d');
    const float one = metrics.TextWidth(font, U"\u4e2d");
    EXPECT_GT(metrics.TextWidth(font, chinese), 99000.0F * one);
}

// Through the engine: a paragraph of 40,000 words used to measure as one line that fits (its
// width had wrapped round), so the whole of it was counted, and printed, as one line.
TEST(TwipMetrics, AVeryLongParagraphBreaksIntoLines) {
    host::QtHost qtHost;
    Impaginatore engine(qtHost);
    engine.SetFont(FontNamed("Liberation Serif", 11));
    engine.ScalaMargini = 7;
    engine.LeftMargin = engine.RightMargin = engine.TopMargin = engine.DownMargin = 2;
    std::u32string paragraph;
    while (paragraph.size() < 400000)
        paragraph += U"parola ";
    int32_t lastChar = 0;
    ASSERT_TRUE(engine.GetNextPage(paragraph, 1, lastChar));
    // An A4 page holds some 55 lines of about 100 characters.
    EXPECT_GT(lastChar, 3000);
    EXPECT_LT(lastChar, 10000);
}

// The printer draws lines it can measure from cached advances as glyph runs placed by those
// advances. Read back, every word sits exactly where Qt's own drawing of the text puts it.
TEST(TwipMetrics, GlyphRunsLandWhereQtDrawsTheText) {
    testing::ScopedPdfFolder folder;
    std::mt19937 random(12);
    std::vector<std::u32string> lines;
    for (int i = 0; i < 40; ++i)
        lines.push_back(MixedText(random, 20 + random() % 80, i % 4 == 0 ? 40 : 0));

    for (const FontRow& row : kFonts) {
        SCOPED_TRACE(row.why);
        const auto font = FontNamed(row.name, row.points, row.italic);
        host::PdfFilePrinter printer;
        printer.SetFont(font);
        QPdfWriter reference(folder.Path() + QStringLiteral("/reference.pdf"));
        reference.setResolution(TwipMetrics::kResolution);
        reference.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&reference);
        TwipMetrics metrics;
        painter.setFont(metrics.Font(font));
        float y = 0;
        for (const std::u32string& line : lines) {
            printer.SetCurrentX(300);
            printer.SetCurrentY(y);
            printer.Print(line);
            // Each run between tabs where Qt draws it, on the stop that the tab before it
            // reaches by Qt's widths.
            const QFontMetricsF& qt = metrics.Metrics(font);
            const double stop = host::kDefaultTabSize * qt.horizontalAdvance(QStringLiteral(" "));
            double x = 0;
            for (size_t start = 0;;) {
                const size_t tab = line.find(U'\t', start);
                const QString run =
                    host::DeviceText(std::u32string_view(line).substr(start, tab - start));
                painter.drawText(QPointF(300 + x, y + qt.ascent()), run);
                x += qt.horizontalAdvance(run);
                if (tab == std::u32string::npos)
                    break;
                x = (std::floor(x / stop) + 1) * stop;
                start = tab + 1;
            }
            y += metrics.LineSpacing(font);
        }
        painter.end();
        printer.EndDoc();

        std::vector<testing::PdfWord> expected =
            testing::PdfDocument(folder.Path() + QStringLiteral("/reference.pdf")).Words(0);
        std::vector<testing::PdfWord> printed = testing::PdfDocument(printer.LastFile()).Words(0);
        // Qt's own PDF gives no text for characters beyond the 16-bit range (its copy map stops
        // there), so a word with an emoji is cut in two there; the printer draws right-to-left
        // text in reading order, which readers group into words their own way; and it gives a
        // mark drawn over its letter, with the letter, as text over them, whose boxes are its own.
        // Words with such characters, and the words over them on the other side, are left out;
        // the printer's own text of them is checked elsewhere.
        std::vector<testing::PdfWord> cut;
        for (const auto* words : {&expected, &printed}) {
            for (const testing::PdfWord& word : *words) {
                const std::u32string text = QString::fromStdString(word.text).toStdU32String();
                if (std::any_of(text.begin(), text.end(), [](char32_t c) {
                        return c > 0xFFFF || QChar::direction(c) == QChar::DirR ||
                               QChar::category(c) == QChar::Mark_NonSpacing;
                    }))
                    cut.push_back(word);
            }
        }
        // Over, or over a word over one of them, and so on, on either side.
        const auto over = [](const testing::PdfWord& a, const testing::PdfWord& b) {
            return std::abs(a.top - b.top) < 1 && a.left < b.right && a.right > b.left;
        };
        for (size_t known = 0; known != cut.size();) {
            known = cut.size();
            for (auto* words : {&expected, &printed}) {
                std::erase_if(*words, [&](const testing::PdfWord& word) {
                    const bool covered = std::any_of(cut.begin(), cut.end(),
                                                     [&](const auto& c) { return over(word, c); });
                    if (covered)
                        cut.push_back(word);
                    return covered;
                });
            }
        }
        ASSERT_EQ(expected.size(), printed.size());
        ASSERT_GT(expected.size(), 200U);
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].text);
            // Qt's text has ligatures as their presentation forms and accents composed; the
            // printer's is as written: the two read alike.
            const auto alike = [](const std::string& text) {
                return QString::fromStdString(text)
                    .normalized(QString::NormalizationForm_KC)
                    .toStdString();
            };
            EXPECT_EQ(alike(expected[i].text), alike(printed[i].text));
            EXPECT_NEAR(expected[i].left, printed[i].left, 1e-3);
            EXPECT_NEAR(expected[i].right, printed[i].right, 1e-3);
            EXPECT_NEAR(expected[i].top, printed[i].top, 1e-3);
        }
    }
}

}  // namespace
}  // namespace impaginatore
