// Headers and footers are one line each, in their margin, on every page: an edge too long for
// the room between the margins is cut where the engine ends its first line, and the pages of the
// text are the same whatever the edges hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/EncodedInput.h"
#include "cli/Layout.h"
#include "engine/Impaginatore.h"
#include "tests/support/FakeHost.h"

namespace impaginatore::cli {
namespace {

using testing::FakeHost;
using testing::kPrinterHeight;
using testing::PrintedLine;

// Characters 100 twips wide and margins that leave a line of exactly 10,000 twips: a line of 99
// characters is narrower than the room, one of 100 fills it.
constexpr float kSide = (testing::kPrinterWidth - 10000) / 2;
constexpr float kMargin = 1000;  // top and bottom, room for the edge's line of 240

// Paragraphs of numbered words, enough for three pages or so.
std::string Body() {
    std::string text;
    for (int i = 1; i <= 3000; ++i)
        text += "w" + std::to_string(i) + (i % 50 == 0 ? "\n" : " ");
    return text;
}

struct Printed {
    std::vector<PrintedLine> header, body, footer;
    int pages = 0;
};

Printed PrintJob(const std::u32string& header, const std::u32string& footer, int pageCount) {
    FakeHost host;
    host.CurrentPrinter().SetCharWidth(100);
    host.CurrentPrinter().SetLineHeight(240);
    Impaginatore engine(host);
    engine.LeftMargin = engine.RightMargin = kSide;
    engine.TopMargin = engine.DownMargin = kMargin;
    Job job;
    job.files.push_back({"body.txt", EncodedInput(Body())});
    job.header = header;
    job.footer = footer;
    engine.DocumentStart();
    LayoutDriver driver(engine, *host.Printer());
    driver.SetPageCount(pageCount);
    driver.Print(job);
    engine.DocumentEnd();

    Printed printed;
    for (const PrintedLine& line : host.CurrentPrinter().Printed()) {
        printed.pages = std::max(printed.pages, line.page);
        if (line.y < kMargin)
            printed.header.push_back(line);
        else if (line.y >= kPrinterHeight - kMargin)
            printed.footer.push_back(line);
        else
            printed.body.push_back(line);
    }
    return printed;
}

std::vector<std::u32string> Texts(const std::vector<PrintedLine>& lines) {
    std::vector<std::u32string> texts;
    for (const PrintedLine& line : lines)
        texts.push_back(line.text);
    return texts;
}

// Ten words of nine letters each, with a space after each: 100 characters.
std::string TenWords() {
    std::string words;
    for (char letter = 'a'; letter < 'a' + 10; ++letter)
        words += std::string(9, letter) + ' ';
    return words;
}

TEST(LayoutEdgesTest, AnEdgeIsOneLineCutWhereTheEngineEndsItsFirstLine) {
    const Printed plain = PrintJob(U"", U"", 0);
    ASSERT_GE(plain.pages, 3);
    struct Row {
        const char* why;
        std::string pattern;  // the header and the footer, as given
        std::string shown;    // what each prints
    };
    const std::vector<Row> rows = {
        {"a short edge prints whole", "Report", "Report"},
        {"99 characters are narrower than the room", std::string(99, 'x'), std::string(99, 'x')},
        {"100 characters fill the room exactly and stay whole", std::string(100, 'x'),
         std::string(100, 'x')},
        {"one character more than the room is cut off (it went onto a page of its own)",
         std::string(101, 'x'), std::string(100, 'x')},
        {"a word wider than the room is cut at the character that does not fit (it ran into "
         "the text)",
         std::string(150, 'x'), std::string(100, 'x')},
        {"words are cut at the last space that fits, which is dropped", TenWords() + TenWords(),
         TenWords().substr(0, 99)},
        {"a line end ends the edge", "first\nsecond", "first"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const std::u32string pattern = DecodeInput(row.pattern).text;  // LF made CR LF
        const std::u32string shown = DecodeInput(row.shown).text;
        const Printed printed = PrintJob(pattern, pattern, 0);
        EXPECT_EQ(plain.pages, printed.pages);
        ASSERT_EQ(static_cast<size_t>(plain.pages), printed.header.size());
        ASSERT_EQ(static_cast<size_t>(plain.pages), printed.footer.size());
        for (int page = 1; page <= plain.pages; ++page) {
            const PrintedLine& header = printed.header[static_cast<size_t>(page - 1)];
            const PrintedLine& footer = printed.footer[static_cast<size_t>(page - 1)];
            EXPECT_EQ(page, header.page);
            EXPECT_EQ(page, footer.page);
            EXPECT_TRUE(header.text == shown) << testing::Utf8(header.text);
            EXPECT_TRUE(footer.text == shown) << testing::Utf8(footer.text);
        }
        EXPECT_TRUE(Texts(plain.body) == Texts(printed.body));
    }
}

TEST(LayoutEdgesTest, ThePagesDoNotDependOnTheWidthOfThePageCount) {
    // A footer that fits with a page count of one digit and not with one of six (a fuzz finding:
    // wrapped, it ran onto pages of its own, so the pages that %P counted were not the pages
    // printed).
    const std::u32string footer = U"%P " + std::u32string(96, U'y');
    const Printed unknown = PrintJob(U"", footer, 0);
    const Printed wide = PrintJob(U"", footer, 123456);
    ASSERT_GE(unknown.pages, 3);
    EXPECT_EQ(unknown.pages, wide.pages);
    EXPECT_TRUE(Texts(unknown.body) == Texts(wide.body));
    ASSERT_EQ(static_cast<size_t>(wide.pages), wide.footer.size());
    EXPECT_TRUE(unknown.footer.front().text == U"0 " + std::u32string(96, U'y'));
    // Too wide, it is cut at its space, as the engine would end its first line.
    EXPECT_TRUE(wide.footer.front().text == U"123456");
}

}  // namespace
}  // namespace impaginatore::cli
