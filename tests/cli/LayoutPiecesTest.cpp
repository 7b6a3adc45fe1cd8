// The layout driver reads each file a piece at a time; what it hands the engine must print
// exactly as the whole text would. On a fake printer whose pages hold more characters than the
// first piece the page-capacity query is asked on, so that every path crosses pieces.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/core/Layout.h"
#include "cli/core/PieceDecoding.h"
#include "cli/core/WholeDecoding.h"
#include "engine/Impaginatore.h"
#include "tests/support/FakeHost.h"

namespace impaginatore::cli {
namespace {

using testing::FakeHost;
using testing::PrintedLine;

// Paragraphs of a few lines to a few hundred (on the fake printer), ended by LF, `count` words in
// all; a word of Windows-1252 when `latin1`, a two-byte UTF-8 character otherwise, every few
// words.
std::string Paragraphs(int count, bool latin1) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        text += (i % 7 == 0) ? (latin1 ? "caff\xE8" : "caff\xC3\xA8") : "parola";
        text += (i % 397 == 0 || i % 1013 == 0) ? "\n" : " ";
    }
    return text;
}

// A small sheet's worth of layout: characters 10 twips wide and lines 100 high, so a page of
// the fake printer holds some 170,000 characters.
void UseSmallCharacters(FakeHost& host, Impaginatore& engine) {
    host.CurrentPrinter().SetCharWidth(10);
    host.CurrentPrinter().SetLineHeight(100);
    engine.LeftMargin = engine.RightMargin = engine.TopMargin = engine.DownMargin = 567;
}

Job JobOf(const std::vector<std::string>& files) {
    Job job;
    for (size_t i = 0; i < files.size(); ++i)
        job.files.push_back({"file" + std::to_string(i + 1), EncodedInput(files[i])});
    return job;
}

// The two files of the tests: form feeds, a CR LF input, a multi-byte character, a paragraph
// of 30,000 characters; 2 MB of engine text.
std::vector<std::string> TwoFiles() {
    const std::string first = Paragraphs(40000, false) + "\f\n" + std::string(30000, 'x') + "\n\f" +
                              Paragraphs(30000, false);
    std::string second = Paragraphs(50000, true);
    return {first, second};
}

void ExpectSameLines(const std::vector<PrintedLine>& expected,
                     const std::vector<PrintedLine>& printed) {
    ASSERT_EQ(expected.size(), printed.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        EXPECT_EQ(expected[i].page, printed[i].page);
        EXPECT_EQ(expected[i].x, printed[i].x);
        EXPECT_EQ(expected[i].y, printed[i].y);
        ASSERT_TRUE(expected[i].text == printed[i].text);
    }
}

TEST(LayoutPiecesTest, PrintsWhatTheWholeTextPrints) {
    const std::vector<std::string> files = TwoFiles();

    FakeHost pieces;
    {
        Impaginatore engine(pieces);
        UseSmallCharacters(pieces, engine);
        engine.DocumentStart();
        LayoutDriver(engine, *pieces.Printer()).Print(JobOf(files));
        engine.DocumentEnd();
    }

    // Each file's pages, each page's text in one call.
    FakeHost whole;
    {
        Impaginatore engine(whole);
        UseSmallCharacters(whole, engine);
        engine.DocumentStart();
        bool first = true;
        for (const std::string& bytes : files) {
            const InputText input = DecodeInput(bytes);
            for (std::u32string_view page : SplitPages(input.text)) {
                if (!first)
                    engine.DocumentNewPage();
                first = false;
                engine.DocumentPrintText(page, true);
            }
        }
        engine.DocumentEnd();
    }

    // Each print call sets the font and colour again: the lines drawn are what must agree.
    const std::vector<PrintedLine>& expected = whole.CurrentPrinter().Printed();
    ASSERT_GE(expected.back().page, 6);  // several pages
    ExpectSameLines(expected, pieces.CurrentPrinter().Printed());
}

TEST(LayoutPiecesTest, PagesCutForHeadersAreThePagesTheEngineBreaks) {
    // With a header the driver cuts each page where the page-capacity query says, on pieces it
    // reads ahead; without one the engine breaks the whole text itself. On this printer the
    // measure is exact, so the lines of text are the same, on the same pages.
    const std::vector<std::string> files = TwoFiles();
    const auto bodyLines = [&](bool header) {
        FakeHost host;
        Impaginatore engine(host);
        UseSmallCharacters(host, engine);
        Job job = JobOf(files);
        if (header)
            job.header = U"HEADER";
        engine.DocumentStart();
        LayoutDriver(engine, *host.Printer()).Print(job);
        engine.DocumentEnd();
        std::vector<PrintedLine> lines;
        for (const PrintedLine& line : host.CurrentPrinter().Printed()) {
            if (line.text != U"HEADER")
                lines.push_back(line);
        }
        return lines;
    };
    const std::vector<PrintedLine> paged = bodyLines(true);
    const std::vector<PrintedLine> broken = bodyLines(false);
    ASSERT_GE(broken.back().page, 6);
    ExpectSameLines(broken, paged);
}

TEST(LayoutPiecesTest, FitOnAPageLargerThanAPieceIsTheWholeTextsAnswer) {
    const std::string bytes = Paragraphs(200000, false);
    const InputText input = DecodeInput(bytes);

    FakeHost wholeHost;
    Impaginatore whole(wholeHost);
    UseSmallCharacters(wholeHost, whole);
    whole.DocumentStart();
    int32_t lastChar = 0;
    ASSERT_TRUE(whole.GetNextPage(input.text, 1, lastChar, true));
    whole.DocumentEnd();
    // The page ends at a space or a paragraph's end, which the fit takes along.
    ASSERT_GT(lastChar, 65536 * 2);
    ASSERT_LT(static_cast<size_t>(lastChar), input.text.size());
    const char32_t end = input.text[static_cast<size_t>(lastChar) - 1];
    ASSERT_TRUE(end == U' ' || end == U'\n');

    FakeHost host;
    Impaginatore engine(host);
    UseSmallCharacters(host, engine);
    engine.DocumentStart();
    EXPECT_EQ(static_cast<size_t>(lastChar),
              LayoutDriver(engine, *host.Printer()).FitOnFirstPage(JobOf({bytes})));
    engine.DocumentEnd();
}

TEST(LayoutPiecesTest, ALastCharacterThatDoesNotFitBeginsTheNextPage) {
    // Pages of one line of exactly 100 characters (100 twips each, a line of 10,000): the query
    // answers a text's length both when its last line fits and when its last character is
    // split off onto a line of its own, unless the text ends with a CR LF.
    struct Row {
        const char* why;
        std::string text;
        size_t fit;  // characters of the first page, of the engine's text
        int pages;   // printed with a header
    };
    const std::vector<Row> rows = {
        {"a line as wide as the room fits", std::string(100, 'x'), 100, 1},
        {"one character more is split off, at the text's end (--fit said 101)",
         std::string(101, 'x'), 100, 2},
        {"the same with a line end", std::string(101, 'x') + "\n", 100, 2},
        {"a break at a space takes the space along", std::string(99, 'x') + " y", 100, 2},
        {"two lines, the second ending the text (the LF made CR LF)",
         std::string(100, 'x') + "\nyy", 102, 2},
    };
    constexpr float kTop = 8000, kBoxBottom = 8300;  // a box 300 twips high: one line
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        FakeHost host;
        host.CurrentPrinter().SetCharWidth(100);
        host.CurrentPrinter().SetLineHeight(240);
        Impaginatore engine(host);
        engine.LeftMargin = engine.RightMargin = (testing::kPrinterWidth - 10000) / 2;
        engine.TopMargin = kTop;
        engine.DownMargin = testing::kPrinterHeight - kBoxBottom;
        Job job = JobOf({row.text});
        engine.DocumentStart();
        EXPECT_EQ(row.fit, LayoutDriver(engine, *host.Printer()).FitOnFirstPage(job));
        engine.DocumentEnd();

        FakeHost paged;
        paged.CurrentPrinter().SetCharWidth(100);
        paged.CurrentPrinter().SetLineHeight(240);
        Impaginatore pagedEngine(paged);
        pagedEngine.LeftMargin = pagedEngine.RightMargin = engine.LeftMargin;
        pagedEngine.TopMargin = engine.TopMargin;
        pagedEngine.DownMargin = engine.DownMargin;
        job.header = U"H";
        pagedEngine.DocumentStart();
        LayoutDriver(pagedEngine, *paged.Printer()).Print(job);
        pagedEngine.DocumentEnd();
        int pages = 0;
        std::u32string body;
        for (const PrintedLine& line : paged.CurrentPrinter().Printed()) {
            pages = std::max(pages, line.page);
            if (line.y < kTop)
                continue;  // the header
            EXPECT_LE(line.y + 240, kBoxBottom) << "a line below the text's box";
            body += line.text;
        }
        EXPECT_EQ(row.pages, pages);
        std::string letters;
        for (char c : row.text) {
            if (c != ' ' && c != '\n')
                letters += c;
        }
        EXPECT_EQ(letters, testing::Utf8(body)) << "every character printed once";
    }
}

}  // namespace
}  // namespace impaginatore::cli
