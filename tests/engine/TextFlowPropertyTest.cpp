// The guard that no text is ever lost. Over many generated texts (fixed seed): the printed lines,
// joined with the break spaces they consumed and the CR LFs between paragraphs, give back the
// text exactly; every line fits the line width unless it is a single character; and with
// justification and DoNotGiustifyLastLine, exactly each paragraph's last line is left as it is,
// which shows that PrintLine was told IsLastLine right.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/Impaginatore.h"
#include "tests/support/FakeHost.h"
#include "tests/support/LineCollector.h"

namespace impaginatore {
namespace {

using testing::LineCollector;

constexpr char32_t kWide = U'W';  // wider than any line generated
constexpr float kWideWidth = 2500;

void SetWidths(LineCollector& surface) {
    surface.SetCharWidth(U' ', 60);
    surface.SetCharWidth(U'i', 40);
    surface.SetCharWidth(U'm', 170);
    surface.SetCharWidth(kWide, kWideWidth);  // every other character is 100
}

// Words of ordinary and over-long length, runs of spaces, CR LF, lone CR and LF, and now and
// then a character wider than the line.
std::u32string GenerateText(std::mt19937& random) {
    auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    static constexpr char32_t kLetters[] = U"abcdeimxyz";
    std::u32string text;
    const int pieces = below(25);
    for (int piece = 0; piece < pieces; ++piece) {
        const int kind = below(20);
        if (kind < 10) {
            const int length = below(6) == 0 ? 9 + below(32) : 1 + below(8);
            for (int i = 0; i < length; ++i)
                text += kLetters[below(10)];
        } else if (kind < 16) {
            text.append(below(3) == 0 ? 2 + below(2) : 1, U' ');
        } else if (kind < 18) {
            text += U"\r\n";
        } else if (kind < 19) {
            text += below(2) ? U'\r' : U'\n';
        } else {
            text += kWide;
        }
    }
    return text;
}

std::string Describe(std::u32string_view text) {
    std::string out;
    for (char c : testing::Utf8(text))
        out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return "\"" + out + "\"";
}

// Walks the text along the printed lines. Between two lines it expects a CR LF (the first line
// ended a paragraph), one consumed break space, or nothing (a word split); after the last line
// only a closing CR LF may remain. Fills `after` with how each line ended.
enum class End { Paragraph, BreakSpace, WordSplit };

::testing::AssertionResult GivesBackTheText(std::u32string_view text,
                                            const std::vector<std::u32string>& lines,
                                            LineCollector& surface, float lineWidth,
                                            std::vector<End>& after) {
    after.assign(lines.size(), End::WordSplit);
    if (lines.empty())
        return ::testing::AssertionFailure() << "nothing printed";
    std::size_t pos = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::u32string& line = lines[i];
        if (text.substr(pos, line.size()) != line) {
            return ::testing::AssertionFailure()
                   << "line " << i << " " << Describe(line) << " is not the text at " << pos;
        }
        pos += line.size();
        if (line.size() > 1 && surface.TextWidth(line) > lineWidth) {
            return ::testing::AssertionFailure()
                   << "line " << i << " " << Describe(line) << " is wider than " << lineWidth;
        }
        if (i + 1 == lines.size()) {
            after[i] = End::Paragraph;
        } else if (text.substr(pos, 2) == U"\r\n") {
            after[i] = End::Paragraph;
            pos += 2;
        } else if (pos < text.size() && text[pos] == U' ') {
            after[i] = End::BreakSpace;
            ++pos;
        }
    }
    const std::u32string_view rest = text.substr(pos);
    if (!rest.empty() && rest != U"\r\n")
        return ::testing::AssertionFailure() << "not printed: " << Describe(rest);
    return ::testing::AssertionSuccess();
}

// Justification exactly as described for a line: the free width in whole spaces of the rounded
// space width, shared out while the line is rebuilt from its last character to its first.
std::u32string Justified(std::u32string line, LineCollector& surface) {
    const auto count = static_cast<int>(std::count(line.begin(), line.end(), U' '));
    const double spaceWidth = std::nearbyint(surface.TextWidth(U" "));
    if (count == 0 || spaceWidth == 0)
        return line;
    const double freeWidth = surface.ScaleWidth() - surface.TextWidth(line);
    const int extra = static_cast<int>(std::trunc(std::nearbyint(freeWidth) / spaceWidth));
    const int share = extra / count;
    int remainder = extra - share * count;
    for (std::size_t i = line.size(); i >= 1; --i) {
        if (line[i - 1] != U' ')
            continue;
        line = line.substr(0, i) + (remainder > 0 ? U" " : U"") +
               std::u32string(static_cast<std::size_t>(share), U' ') + line.substr(i);
        --remainder;
    }
    return line;
}

TEST(TextFlowProperty, PrintedLinesGiveBackEveryTextAndFitTheLine) {
    testing::FakeHost host;
    Impaginatore engine(host);
    auto surface = std::make_shared<LineCollector>(1000, 1000);
    SetWidths(*surface);
    std::mt19937 random(20261222);

    // What the generated texts exercised, so that a change of generator cannot quietly stop
    // covering the hard cases.
    int overflowingCharacters = 0, splitsAfterALeadingSpace = 0, blankLines = 0, justified = 0;

    for (int round = 0; round < 10000; ++round) {
        const std::u32string text = GenerateText(random);
        // From just over one space to twenty letters; below 100 every letter overflows.
        const auto lineWidth = static_cast<float>(60 + 10 * (random() % 195));
        surface->SetScaleSize(lineWidth, 1000);

        engine.Align = 0;
        surface->Clear();
        ASSERT_TRUE(engine.PrintTextToObject(text, surface));
        const std::vector<std::u32string> lines = surface->Lines();
        std::vector<End> after;
        ASSERT_TRUE(GivesBackTheText(text, lines, *surface, lineWidth, after))
            << "text " << Describe(text) << ", line width " << lineWidth;

        engine.Align = 3;
        engine.DoNotGiustifyLastLine = true;
        surface->Clear();
        ASSERT_TRUE(engine.PrintTextToObject(text, surface));
        std::vector<std::u32string> expected;
        for (std::size_t i = 0; i < lines.size(); ++i)
            expected.push_back(after[i] == End::Paragraph ? lines[i]
                                                          : Justified(lines[i], *surface));
        ASSERT_TRUE(expected == surface->Lines())
            << "justified lines differ for " << Describe(text) << ", line width " << lineWidth;

        for (std::size_t i = 0; i < lines.size(); ++i) {
            overflowingCharacters += surface->TextWidth(lines[i]) > lineWidth;
            splitsAfterALeadingSpace +=
                !lines[i].empty() && lines[i][0] == U' ' && after[i] == End::WordSplit;
            blankLines += lines[i].empty();
            justified += expected[i] != lines[i];
        }
    }
    EXPECT_GT(overflowingCharacters, 100);
    EXPECT_GT(splitsAfterALeadingSpace, 100);
    EXPECT_GT(blankLines, 100);
    EXPECT_GT(justified, 1000);
}

}  // namespace
}  // namespace impaginatore
