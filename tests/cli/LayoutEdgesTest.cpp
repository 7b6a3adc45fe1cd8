// Headers and footers in their margins, on every page: an edge wraps as the body does and prints
// whole, centred in its margin, when the margin holds all its lines; one that the margin cannot
// hold is refused naming its option. The pages of the text are the same whatever the edges hold,
// and a run that counts the pages (with no page count for %P yet) refuses exactly the edges that
// the run printing them with the count refuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/core/Failure.h"
#include "cli/core/Layout.h"
#include "cli/core/PieceDecoding.h"
#include "engine/Impaginatore.h"
#include "tests/cli/NumberedWords.h"
#include "tests/support/FakeHost.h"

namespace impaginatore::cli {
namespace {

using testing::FakeHost;
using testing::kPrinterHeight;
using testing::PrintedLine;

// Characters 100 twips wide, lines 240 high, and margins that leave a line of exactly 10,000
// twips: a line of 99 characters is narrower than the room, one of 100 fills it.
constexpr float kSide = (testing::kPrinterWidth - 10000) / 2;
constexpr float kLine = 240;
constexpr float kMargin = 1000;  // top and bottom: room for four lines

struct Printed {
    std::string error;  // the Failure's message; empty when the job printed
    std::vector<PrintedLine> header, body, footer;
    int pages = 0;
};

struct Layout {
    std::u32string header, footer;
    float top = kMargin, bottom = kMargin;  // in twips
    int words = 3000;   // numbered words: three pages or so between margins of 1000
    int unit = kTwips;  // the engine's margins are these twips, given in this unit
    // The printer's unprintable border beyond the fake's drawing area, which is the printable
    // area: the engine's margins count from its edges, the sheet's from the border's.
    SheetBorder border;
};

// The engine's twips per margin unit (56.7 to the millimetre, 567 to the centimetre), across and
// down.
float Across(int unit) {
    switch (unit) {
        case kPoints:
            return 20;
        case kCharacters:
            return 120;
        case kInches:
            return 1440;
        case kMillimetres:
            return 56.7f;
        case kCentimetres:
            return 567;
        default:
            return 1;
    }
}
float Down(int unit) {
    return unit == kCharacters ? 240 : Across(unit);
}

// One run of the driver over the job; `pageCount` is what %P stands for, 0 for a run that
// counts the pages.
Printed RunDriver(const Layout& layout, int pageCount) {
    FakeHost host;
    host.CurrentPrinter().SetCharWidth(100);
    host.CurrentPrinter().SetLineHeight(kLine);
    Impaginatore engine(host);
    engine.ScalaMargini = layout.unit;
    engine.LeftMargin = engine.RightMargin = kSide / Across(layout.unit);
    engine.TopMargin = layout.top / Down(layout.unit);
    engine.DownMargin = layout.bottom / Down(layout.unit);
    Job job;
    job.files.push_back({"body.txt", EncodedInput(testing::NumberedWords(layout.words))});
    job.header = layout.header;
    job.footer = layout.footer;
    job.border = layout.border;
    Printed printed;
    engine.DocumentStart();
    LayoutDriver driver(engine, *host.Printer());
    driver.SetPageCount(pageCount);
    try {
        driver.Print(job);
    } catch (const Failure& failure) {
        printed.error = failure.what();
    }
    printed.pages = host.CurrentPrinter().Page();
    engine.DocumentEnd();

    for (const PrintedLine& line : host.CurrentPrinter().Printed()) {
        if (line.y < layout.top)
            printed.header.push_back(line);
        else if (line.y >= kPrinterHeight - layout.bottom)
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

// The job as impagina runs it: counted with no page count, then printed with the count of the
// body's pages (which the edges do not change). Both runs must end alike: refused with
// the same message, or with the same pages and the same lines of text.
Printed PrintJob(const Layout& layout) {
    Layout plain = layout;
    plain.header.clear();
    plain.footer.clear();
    const int pages = RunDriver(plain, 0).pages;
    const Printed counted = RunDriver(layout, 0);
    const Printed printed = RunDriver(layout, pages);
    EXPECT_EQ(counted.error, printed.error) << "counting and printing disagree";
    if (printed.error.empty()) {
        EXPECT_EQ(pages, counted.pages);
        EXPECT_EQ(pages, printed.pages);
        EXPECT_TRUE(Texts(counted.body) == Texts(printed.body));
    }
    return printed;
}

// Every line printed lies whole in its margin or between the margins, where the body's lines
// are all the job's words.
void ExpectInPlace(const Printed& printed, const Layout& layout) {
    for (const PrintedLine& line : printed.header)
        EXPECT_LE(line.y + kLine, layout.top) << testing::Utf8(line.text);
    for (const PrintedLine& line : printed.footer)
        EXPECT_LE(line.y + kLine, kPrinterHeight) << testing::Utf8(line.text);
    for (const PrintedLine& line : printed.body) {
        EXPECT_LE(line.y + kLine, kPrinterHeight - layout.bottom) << testing::Utf8(line.text);
        EXPECT_TRUE(line.text.starts_with(U"w")) << testing::Utf8(line.text);
    }
}

// Ten words of nine letters each, with a space after each: 100 characters.
std::string TenWords() {
    std::string words;
    for (char letter = 'a'; letter < 'a' + 10; ++letter)
        words += std::string(9, letter) + ' ';
    return words;
}

TEST(LayoutEdgesTest, AnEdgeThatItsMarginHoldsPrintsWholeCentredInIt) {
    Layout layout;
    const Printed plain = PrintJob(layout);
    ASSERT_EQ("", plain.error);
    ASSERT_GE(plain.pages, 3);
    struct Row {
        const char* why;
        std::string pattern;             // the header and the footer, as given
        std::vector<std::string> shown;  // the lines each prints
    };
    const std::string tenWords = TenWords();
    const std::vector<Row> rows = {
        {"a short edge is one line", "Report", {"Report"}},
        {"99 characters are narrower than the room", std::string(99, 'x'), {std::string(99, 'x')}},
        {"100 characters fill the room exactly and stay one line",
         std::string(100, 'x'),
         {std::string(100, 'x')}},
        {"one character more than the room wraps onto a second line",
         std::string(101, 'x'),
         {std::string(100, 'x'), "x"}},
        {"a word wider than the room is split at the character that does not fit",
         std::string(150, 'x'),
         {std::string(100, 'x'), std::string(50, 'x')}},
        {"words wrap at the last space that fits, which is dropped",
         tenWords + tenWords + "end",
         {tenWords.substr(0, 99), tenWords.substr(0, 99), "end"}},
        {"a line end starts a line", "first\nsecond", {"first", "second"}},
        {"four lines fill the margin",
         std::string(300, 'x') + "\nlast",
         {std::string(100, 'x'), std::string(100, 'x'), std::string(100, 'x'), "last"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        layout.header = layout.footer = DecodeInput(row.pattern).text;  // LF made CR LF
        const Printed printed = PrintJob(layout);
        ASSERT_EQ("", printed.error);
        ExpectInPlace(printed, layout);
        EXPECT_EQ(plain.pages, printed.pages);
        EXPECT_TRUE(Texts(plain.body) == Texts(printed.body)) << "the body as without edges";
        const size_t lines = row.shown.size();
        ASSERT_EQ(plain.pages * lines, printed.header.size());
        ASSERT_EQ(plain.pages * lines, printed.footer.size());
        // The block of lines centred in its margin, a line height apart.
        const float headerTop = (kMargin - static_cast<float>(lines) * kLine) / 2;
        const float footerTop = kPrinterHeight - kMargin + headerTop;
        for (size_t i = 0; i < printed.header.size(); ++i) {
            const PrintedLine& header = printed.header[i];
            const PrintedLine& footer = printed.footer[i];
            const auto page = static_cast<int>(i / lines) + 1;
            const size_t k = i % lines;
            EXPECT_EQ(page, header.page);
            EXPECT_EQ(page, footer.page);
            EXPECT_EQ(row.shown[k], testing::Utf8(header.text));
            EXPECT_EQ(row.shown[k], testing::Utf8(footer.text));
            EXPECT_EQ(headerTop + static_cast<float>(k) * kLine, header.y);
            EXPECT_EQ(footerTop + static_cast<float>(k) * kLine, footer.y);
        }
    }
}

TEST(LayoutEdgesTest, AnEdgeTallerThanItsMarginIsRefusedNamingItsOption) {
    struct Row {
        const char* why;
        bool header;
        std::string pattern;
        float margin;
    };
    const std::vector<Row> rows = {
        {"five lines in a margin of four", true, std::string(450, 'x'), kMargin},
        {"a footer of five lines", false, std::string(450, 'x'), kMargin},
        {"two lines by a line end in a margin of one", true, "first\nsecond", 300},
        // The page-capacity query answers the text's length both when the last line fits and
        // when the last character is split off onto a line of its own: asked on the edge alone,
        // it made this edge one line high, and its second line went over the body.
        {"one character more than the room in a margin of one line", true, std::string(101, 'x'),
         300},
        {"the same as a footer", false, std::string(101, 'x'), 300},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        Layout layout;
        (row.header ? layout.header : layout.footer) = DecodeInput(row.pattern).text;
        (row.header ? layout.top : layout.bottom) = row.margin;
        const Printed printed = PrintJob(layout);
        EXPECT_EQ(row.header ? "--header: the header needs more lines than the top margin holds"
                             : "--footer: the footer needs more lines than the bottom margin holds",
                  printed.error);
        ExpectInPlace(printed, layout);
    }
}

TEST(LayoutEdgesTest, TheUnitOfTheMarginsChangesNoEdge) {
    // The same margins in every unit (a fuzz finding: the edge was measured with the side
    // margins of its unit read as twips, so between nearly the sheet's edges: in inches, a
    // footer that wrapped onto two lines measured one, and its second line started a page).
    struct Row {
        const char* why;
        std::string pattern;
        float margin;
        std::vector<std::string> shown;  // empty: refused
    };
    const std::vector<Row> rows = {
        {"wrapped onto two lines, in a margin of four",
         std::string(150, 'x'),
         kMargin,
         {std::string(100, 'x'), std::string(50, 'x')}},
        {"the last character wrapped onto a line of its own",
         std::string(101, 'x'),
         kMargin,
         {std::string(100, 'x'), "x"}},
        {"three lines of words",
         TenWords() + TenWords() + "end",
         kMargin,
         {TenWords().substr(0, 99), TenWords().substr(0, 99), "end"}},
        {"two lines in a margin of one", std::string(150, 'x'), 300, {}},
        {"three lines of words in a margin of two (measured as two, the third went over the "
         "body)",
         TenWords() + TenWords() + "end",
         500,
         {}},
    };
    for (const int unit : {kTwips, kPoints, kCharacters, kInches, kMillimetres, kCentimetres}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.why) + ", unit " + std::to_string(unit));
            Layout layout;
            layout.unit = unit;
            layout.top = layout.bottom = row.margin;
            layout.header = layout.footer = DecodeInput(row.pattern).text;
            const Printed printed = PrintJob(layout);
            if (row.shown.empty()) {
                EXPECT_EQ("--header: the header needs more lines than the top margin holds",
                          printed.error);
                continue;
            }
            ASSERT_EQ("", printed.error);
            ExpectInPlace(printed, layout);
            const size_t lines = row.shown.size();
            ASSERT_EQ(printed.pages * lines, printed.header.size());
            ASSERT_EQ(printed.pages * lines, printed.footer.size());
            // Centred in the margin, to the twip (the surface's millimetre is not quite the
            // engine's).
            const float headerTop = (row.margin - static_cast<float>(lines) * kLine) / 2;
            for (size_t i = 0; i < printed.header.size(); ++i) {
                const size_t k = i % lines;
                EXPECT_EQ(row.shown[k], testing::Utf8(printed.header[i].text));
                EXPECT_EQ(row.shown[k], testing::Utf8(printed.footer[i].text));
                EXPECT_NEAR(headerTop + static_cast<float>(k) * kLine, printed.header[i].y, 1);
                EXPECT_NEAR(kPrinterHeight - row.margin + headerTop + static_cast<float>(k) * kLine,
                            printed.footer[i].y, 1);
            }
        }
    }
}

TEST(LayoutEdgesTest, ThePageCountIsMeasuredAsItIsPrinted) {
    // A footer of one line with a page count of one digit (99 characters) and of two lines with
    // one of two digits (100, not narrower than the room: it breaks at its space), on a job of
    // more than nine pages. Counted with "0" for %P and printed with the count, it was measured
    // with one width and printed with another: the count succeeded and printing was refused.
    const std::u32string footer = U"%P " + std::u32string(97, U'y');
    Layout layout;
    layout.top = layout.bottom = 300;  // one line
    layout.words = 12000;
    const Printed plain = PrintJob(layout);
    ASSERT_EQ("", plain.error);
    ASSERT_GE(plain.pages, 10);
    ASSERT_LT(plain.pages, 100);
    const std::string count = std::to_string(plain.pages);

    // In a margin of one line, the count's run refuses it as the printing run does.
    layout.footer = footer;
    EXPECT_EQ("--footer: the footer needs more lines than the bottom margin holds",
              RunDriver(layout, 0).error);
    EXPECT_EQ("--footer: the footer needs more lines than the bottom margin holds",
              PrintJob(layout).error);

    // A header that its margin holds until page 10 (%p): both runs refuse the same edge first,
    // the footer of page 1.
    layout.header = U"%p " + std::u32string(97, U'y');
    EXPECT_EQ("--footer: the footer needs more lines than the bottom margin holds",
              PrintJob(layout).error);
    layout.footer.clear();
    EXPECT_EQ("--header: the header needs more lines than the top margin holds",
              PrintJob(layout).error);

    // In a margin of two lines both print, on the same pages.
    layout.header.clear();
    layout.footer = footer;
    layout.bottom = 500;
    const Printed printed = PrintJob(layout);
    ASSERT_EQ("", printed.error);
    ASSERT_EQ(static_cast<size_t>(2 * printed.pages), printed.footer.size());
    EXPECT_EQ(count, testing::Utf8(printed.footer[0].text));
    EXPECT_EQ(std::string(97, 'y'), testing::Utf8(printed.footer[1].text));
    ExpectInPlace(printed, layout);
}

TEST(LayoutEdgesTest, ThePagesDoNotDependOnTheWidthOfThePageCount) {
    // A footer that is one line with a page count of one digit and two with one of six: the
    // text's pages and lines are the same (a fuzz finding: a footer that wrapped past its
    // margin ran onto pages of its own, so the pages that %P counted were not the pages
    // printed).
    Layout layout;
    layout.footer = U"%P " + std::u32string(96, U'y');
    const Printed narrow = RunDriver(layout, 3);
    const Printed wide = RunDriver(layout, 123456);
    ASSERT_EQ("", narrow.error);
    ASSERT_EQ("", wide.error);
    ASSERT_GE(narrow.pages, 3);
    EXPECT_EQ(narrow.pages, wide.pages);
    EXPECT_TRUE(Texts(narrow.body) == Texts(wide.body));
    ASSERT_EQ(static_cast<size_t>(narrow.pages), narrow.footer.size());
    ASSERT_EQ(static_cast<size_t>(2 * wide.pages), wide.footer.size());
    EXPECT_TRUE(narrow.footer.front().text == U"3 " + std::u32string(96, U'y'));
    // Too wide for one line, it wraps at its space, as the body would.
    EXPECT_TRUE(wide.footer[0].text == U"123456");
    EXPECT_TRUE(wide.footer[1].text == std::u32string(96, U'y'));
}

}  // namespace
}  // namespace impaginatore::cli

namespace impaginatore::cli {
namespace {

// With an unprintable border, the tool gives the engine its margins less the border: a header
// or footer then lands where it lands on a printer without one, at the same place on the sheet,
// unless that place is inside the border; then it is as near it as the printable area allows,
// still whole in its margin.
TEST(LayoutEdgesTest, AnEdgeKeepsItsPlaceOnTheSheetOutsideTheBorder) {
    Layout plain;
    plain.header = plain.footer = U"Report";
    const Printed sheet = PrintJob(plain);  // no border: the drawing area is the sheet
    ASSERT_EQ("", sheet.error);
    ASSERT_FALSE(sheet.header.empty());
    ASSERT_FALSE(sheet.footer.empty());
    // On the sheet, from its top and up from its bottom.
    const float headerTop = sheet.header.front().y;
    const float footerFromBottom = kPrinterHeight - sheet.footer.front().y;

    struct Row {
        const char* why;
        float border;  // at the top and at the bottom
    };
    const Row rows[] = {
        {"a narrow border leaves the edges where they were", 200},
        {"a border up to the edge's place leaves it there", headerTop},
        {"a border that reaches past the edge's place: the edge at the border", headerTop + 100},
        {"a border that leaves the margin one line: the edge fills it", kMargin - kLine},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        Layout bordered = plain;
        bordered.border.top = bordered.border.bottom = row.border;
        bordered.top = bordered.bottom = kMargin - row.border;
        const Printed printed = PrintJob(bordered);
        ASSERT_EQ("", printed.error);
        ExpectInPlace(printed, bordered);
        EXPECT_TRUE(Texts(sheet.body) == Texts(printed.body)) << "the body as without a border";
        ASSERT_EQ(sheet.header.size(), printed.header.size());
        ASSERT_EQ(sheet.footer.size(), printed.footer.size());
        // The printable area is the fake's page; on the sheet it starts below the top border,
        // and the sheet is taller by both borders.
        const float sheetHeight = kPrinterHeight + 2 * row.border;
        for (size_t i = 0; i < printed.header.size(); ++i) {
            EXPECT_EQ(std::max(headerTop, row.border), printed.header[i].y + row.border);
            EXPECT_EQ(std::max(footerFromBottom, row.border + kLine),
                      sheetHeight - (printed.footer[i].y + row.border));
        }
    }
}

}  // namespace
}  // namespace impaginatore::cli
