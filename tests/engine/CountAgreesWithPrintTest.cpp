// Generated texts: the page-capacity count and the word wrap break every paragraph into the same
// lines, and cutting a text where the count says the rest begins gives every character once.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/Impaginatore.h"
#include "tests/support/FakeHost.h"
#include "tests/support/LineCollector.h"

namespace impaginatore {
namespace {

using testing::FakeHost;
using testing::LineCollector;
using testing::Utf8;

constexpr float kLineHeight = 24;

// Characters of varied whole widths, all narrower than the narrowest line generated, so no
// character is wider than the line by itself (there the count stops and the wrap does not).
void SetWidths(LineCollector& surface) {
    surface.SetCharWidth(U'\r', 12);
    surface.SetCharWidth(U'\n', 12);
    for (char32_t c = U'a'; c <= U'z'; ++c)
        surface.SetCharWidth(c, static_cast<float>(5 + (c - U'a') % 21));  // 5 to 25
    surface.SetCharWidth(U' ', 10);
    surface.SetLineHeight(kLineHeight);
}

struct Sample {
    std::u32string text;
    float lineWidth;
};

class TextGenerator {
  public:
    Sample Next() {
        Sample sample;
        const int paragraphs = Pick(1, 4);
        for (int p = 0; p < paragraphs; ++p) {
            if (p > 0)
                sample.text += U"\r\n";
            AddParagraph(sample.text);
        }
        if (Chance(15))
            sample.text += U"\r\n";
        sample.lineWidth = LineWidthFor(sample.text);
        return sample;
    }

  private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool Chance(int percent) { return Pick(1, 100) <= percent; }

    void AddParagraph(std::u32string& text) {
        if (Chance(10))
            return;  // an empty paragraph
        if (Chance(15))
            text.append(Pick(1, 2), U' ');  // leading spaces
        const int words = Pick(1, 12);
        for (int w = 0; w < words; ++w) {
            if (w > 0)
                text.append(Chance(80) ? 1 : Pick(2, 3), U' ');
            const int letters = Chance(10) ? Pick(10, 40) : Pick(1, 8);  // now and then too long
            for (int i = 0; i < letters; ++i) {
                if (Chance(2))
                    text += Chance(50) ? U'\r' : U'\n';  // a lone CR or LF is a letter too
                else
                    text += static_cast<char32_t>(U'a' + Pick(0, 25));
            }
        }
        if (Chance(15))
            text.append(Pick(1, 2), U' ');  // trailing spaces
    }

    // Mostly a random width; now and then exactly the width of a piece of the text, so that
    // pieces exactly as wide as the line come up.
    float LineWidthFor(const std::u32string& text) {
        if (!text.empty() && Chance(30)) {
            LineCollector ruler(1, 1);
            SetWidths(ruler);
            const int first = Pick(0, static_cast<int>(text.size()) - 1);
            const int length = Pick(1, static_cast<int>(text.size()) - first);
            const float width = ruler.TextWidth(std::u32string_view(text).substr(first, length));
            if (width >= 30 && width <= 300)
                return width;
        }
        return static_cast<float>(Pick(30, 300));
    }

    std::mt19937 random_{20261222};
};

// The lines that the print path makes of `text` on an object `lineWidth` wide, left aligned.
std::vector<std::u32string> PrintedLines(const Sample& sample) {
    FakeHost host;
    Impaginatore engine(host);
    auto object = std::make_shared<LineCollector>(sample.lineWidth, 1e6f);
    SetWidths(*object);
    EXPECT_TRUE(engine.PrintTextToObject(sample.text, object));
    return object->Lines();
}

// One line counted with room for exactly one line.
struct CountedLine {
    int32_t start;
    int32_t lastChar;
    int32_t restBegins;  // from the meaning of LastChar
    std::u32string text;
    bool brokeAtFinalSpace;  // a space break at the text's last character
};

std::u32string Piece(const std::u32string& text, int64_t first, int64_t last) {
    if (last < first)
        return {};
    return text.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
}

// Counts the text one line at a time. Where the next line begins follows from how the line ended:
// after a CR LF or a break space LastChar + 1; after a split inside a word at LastChar, the first
// character that did not fit.
std::vector<CountedLine> CountedLines(const Sample& sample, Impaginatore& engine,
                                      const std::shared_ptr<LineCollector>& oneLine) {
    const std::u32string& text = sample.text;
    const auto length = static_cast<int32_t>(text.size());
    std::vector<CountedLine> lines;
    for (int32_t start = 1; start <= length;) {
        int32_t last = 0;
        if (!engine.GetNextPageForObject(text, start, last, oneLine)) {
            ADD_FAILURE() << "the count failed at " << start;
            break;
        }
        CountedLine line{start, last, 0, {}, false};
        const auto at = [&](int32_t p) { return text[static_cast<size_t>(p - 1)]; };
        const auto restWidth = [&] { return oneLine->TextWidth(Piece(text, start, length)); };
        if (last >= 2 && at(last) == U'\n' && at(last - 1) == U'\r') {
            line.text = Piece(text, start, last - 2);  // the paragraph's rest, then its CR LF
            line.restBegins = last + 1;
        } else if (last == length && restWidth() < sample.lineWidth) {
            line.text = Piece(text, start, length);  // the text's last paragraph fitted
            line.restBegins = length + 1;
        } else if (at(last) == U' ') {
            line.text = Piece(text, start, last - 1);  // the break space is used up
            line.restBegins = last + 1;
            line.brokeAtFinalSpace = last == length;
        } else if (last == length && restWidth() <= sample.lineWidth) {
            line.text = Piece(text, start, length);  // exactly as wide, nothing to break at
            line.restBegins = length + 1;
        } else {
            line.text = Piece(text, start, last - 1);  // split inside a word
            line.restBegins = last;
        }
        if (line.restBegins <= start) {
            ADD_FAILURE() << "no progress at " << start;
            break;
        }
        lines.push_back(line);
        start = line.restBegins;
    }
    return lines;
}

std::string Describe(const Sample& sample, const std::vector<std::u32string>& printed,
                     const std::vector<CountedLine>& counted) {
    std::string out = "text \"" + Utf8(sample.text) + "\" width " +
                      std::to_string(sample.lineWidth) + "\nprinted:";
    for (const auto& line : printed)
        out += " [" + Utf8(line) + "]";
    out += "\ncounted:";
    for (const auto& line : counted)
        out += " [" + Utf8(line.text) + "]";
    return out;
}

TEST(CountAgreesWithPrint, OverGeneratedTexts) {
    TextGenerator generator;
    std::mt19937 budgets{7};
    for (int round = 0; round < 3000; ++round) {
        const Sample sample = generator.Next();
        FakeHost host;
        Impaginatore engine(host);
        auto oneLine = std::make_shared<LineCollector>(sample.lineWidth, kLineHeight);
        SetWidths(*oneLine);

        const std::vector<std::u32string> printed = PrintedLines(sample);
        const std::vector<CountedLine> counted = CountedLines(sample, engine, oneLine);
        const std::string description = Describe(sample, printed, counted);
        SCOPED_TRACE(description);

        // The same lines, except the empty line the print path puts out after a break at a
        // space that ends the text, which the count does not charge.
        std::vector<std::u32string> expected;
        for (const auto& line : counted)
            expected.push_back(line.text);
        if (!counted.empty() && counted.back().brokeAtFinalSpace)
            expected.emplace_back();
        if (sample.text.empty())
            expected.emplace_back();  // an empty text prints one blank line; nothing to count
        ASSERT_EQ(expected, printed);

        // Cut where the count says the rest begins: every character exactly once, in order.
        std::u32string joined;
        for (const auto& line : counted)
            joined += Piece(sample.text, line.start, line.restBegins - 1);
        ASSERT_EQ(Utf8(sample.text), Utf8(joined));

        // Room for k lines ends where k single lines end.
        if (counted.empty())
            continue;
        const int n = static_cast<int>(counted.size());
        const int from = std::uniform_int_distribution<int>(0, n - 1)(budgets);
        const int k = std::uniform_int_distribution<int>(1, 5)(budgets);
        auto room = std::make_shared<LineCollector>(sample.lineWidth, kLineHeight * k);
        SetWidths(*room);
        int32_t last = 0;
        ASSERT_TRUE(engine.GetNextPageForObject(sample.text, counted[from].start, last, room));
        EXPECT_EQ(counted[std::min(from + k, n) - 1].lastChar, last)
            << k << " lines from " << counted[from].start;
    }
}

}  // namespace
}  // namespace impaginatore
