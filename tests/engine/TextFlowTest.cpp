// Text flow: the public text operations, the cut into paragraphs at CR LF, the word wrap, and the
// rules for continuing below earlier output. Characters are 100 twips wide (the space included)
// and lines 240 high unless a test says otherwise.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Impaginatore.h"
#include "tests/support/EngineProbe.h"
#include "tests/support/FakeHost.h"
#include "tests/support/LineCollector.h"

namespace impaginatore {
namespace {

using testing::FakeHost;
using testing::FakeObject;
using testing::PrintedTexts;

using Lines = std::vector<std::string>;

using testing::Placed;
using testing::Placements;

// Fixture for the text tests. Google Test builds a new one for each test, so margins, widths and
// cursor positions set in one test don't carry over to the next. The object is 6000 high, room for
// 25 lines of 240.
class TextFlow : public ::testing::Test {
  protected:
    // The texts printed on an object 1000 wide with no margins: LineWidth 1000.
    Lines PrintOnObject(std::u32string_view text) {
        // The rows of a table share one object; without this the lines of earlier rows would be
        // compared along with the current row's.
        object->ClearLog();
        // EXPECT rather than ASSERT, because the fatal macros return without a value and so only
        // compile in functions returning void.
        EXPECT_TRUE(engine.PrintTextToObject(text, object));
        return PrintedTexts(*object);
    }

    // The order of these members matters: engine and printer are both initialised from host, and
    // members are built in declaration order, so host has to stay first.
    FakeHost host;
    Impaginatore engine{host};
    testing::FakePrinter& printer = host.CurrentPrinter();
    std::shared_ptr<FakeObject> object = std::make_shared<FakeObject>(1000, 6000);
};

// No paragraph here reaches the line width of 1000 (the longest, "a\rb\nc", has 5 characters, so
// 500), which means each break in the expected lines comes from a CR LF and none from the word
// wrap.
TEST_F(TextFlow, TextsAreCutIntoParagraphsAtEachCrLf) {
    struct Row {
        std::u32string text;
        Lines lines;
        const char* why;
    };
    const Row rows[] = {
        {U"", {""}, "an empty text is one empty paragraph: one blank line"},
        {U"\r\n", {""}, "a text of only CR LF prints one blank line"},
        {U"ab\r\ncd", {"ab", "cd"}, "CR LF is not printed"},
        {U"ab\r\n", {"ab"}, "a CR LF that ends the text opens no further paragraph"},
        {U"ab\r\n\r\n", {"ab", ""}, "two CR LF at the end: exactly one blank line"},
        {U"ab\r\n\r\ncd", {"ab", "", "cd"}, "two CR LF in a row enclose an empty paragraph"},
        {U"\r\n\r\n", {"", ""}, "two empty paragraphs"},
        {U"a\rb\nc", {"a\rb\nc"}, "a lone CR or LF is an ordinary character"},
        {U"ab\r\r\n\ncd", {"ab\r", "\ncd"}, "a CR before the pair and an LF after it stay"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(row.lines, PrintOnObject(row.text)) << object->LogText();
    }
}

// The limits tested are asymmetric. At width 1000, "aaaa bbb" (800) is narrower than the line and
// stays whole, while "aaaa bbbbb" (1000) is broken at its space although it would fit. For "aaaa
// bbbb cccc" the text before the second space is 900 wide, so that space is the break and "cccc"
// starts the next line. At width 900 the same text still breaks there, because the part before a
// break may fill the line exactly.
TEST_F(TextFlow, ParagraphsAreWrappedAtSpacesAndInsideOverlongWords) {
    struct Row {
        float lineWidth;
        std::u32string text;
        Lines lines;
        const char* why;
    };
    const Row rows[] = {
        {1000,
         U"aaaa bbbb cccc",
         {"aaaa bbbb", "cccc"},
         "the last space whose preceding text fits; the break space is dropped"},
        {900, U"aaaa bbbb cccc", {"aaaa bbbb", "cccc"}, "text exactly as wide as the line fits"},
        {1000, U"aaaa bbb", {"aaaa bbb"}, "narrower than the line: one line"},
        {1000,
         U"aaaa bbbbb",
         {"aaaa", "bbbbb"},
         "exactly as wide as the line and holding a space: broken at its last space"},
        {1000,
         U"aaaa bbbb ",
         {"aaaa bbbb", ""},
         "broken at a trailing space: an empty last line follows"},
        {1000,
         U"aaaa  bbbbbbb",
         {"aaaa ", "bbbbbbb"},
         "a line ends with a space when a run of spaces is broken at its second"},
        {1000,
         U"abcdefghijklmnopqrstuvwxy",
         {"abcdefghij", "klmnopqrst", "uvwxy"},
         "a 25-letter word is split into 10, 10 and 5 letters"},
        {1000,
         U"abcdefghijkl xy",
         {"abcdefghij", "kl xy"},
         "a word wider than the line is split even when later words follow"},
        {1000,
         U"  abcdefghijkl",
         {" ", "abcdefghij", "kl"},
         "two leading spaces: a line of one space, then the rest wrapped normally"},
        {1000,
         U"ab\r\n" + std::u32string(30, U'x'),
         {"ab", std::string(10, 'x'), std::string(10, 'x'), std::string(10, 'x')},
         "a word of exactly three lines leaves no blank line after it"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Each row sets its own width on the shared object, otherwise the rows after the 900 one
        // would inherit it. The height plays no part in where lines break.
        object->SetScaleSize(row.lineWidth, 6000);
        EXPECT_EQ(row.lines, PrintOnObject(row.text)) << object->LogText();
    }
}

// When neither a usable space nor a whole word fits, the line takes as many characters as fit, and
// at least one. In " abcdefghijkl" the space and nine letters make 1000, so the first line is "
// abcdefghi" and "jkl" follows. In "abWcd" the W, 1500 wide, fits nowhere; it still gets a line,
// since a cut of zero characters would never move forward.
TEST_F(TextFlow, NoTextIsDroppedWhereNothingWouldFit) {
    // These texts lost whole paragraphs, lines already cut included, while the call reported
    // success. LineWidth is 1000; W is 1500 wide, wider than the whole line.
    struct Row {
        std::u32string text;
        Lines lines;
        const char* why;
    };
    const Row rows[] = {
        {U" abcdefghijkl",
         {" abcdefghi", "jkl"},
         "a single leading space and no later space: split inside the word, the space kept at "
         "the front, as the page-capacity count splits it"},
        {U"aaaaaaaaaa  bbbbbbbbbbbb",
         {"aaaaaaaaaa", " bbbbbbbbb", "bbb"},
         "the same for a rest that begins with one space, and the line cut before it stays"},
        {U" bbbbbbbbbb cc",
         {" bbbbbbbbb", "b cc"},
         "a leading space whose following word is already too wide is split the same way"},
        {U"abWcd", {"ab", "W", "cd"}, "a character wider than the line gets a line of its own"},
        {U"aaaa bbbb W\r\nnext",
         {"aaaa bbbb", "W", "next"},
         "after lines already cut; the next paragraph follows as usual"},
        {U"W xy", {"W", "xy"}, "a space right after it is a break space, dropped as usual"},
        {U"W", {"W"}, "alone, it is the paragraph's last line with no blank line after it"},
        {U"abcdefghij",
         {"abcdefghij"},
         "exactly as wide as the line without a space: the last line as it stands"},
        {U"abcdefghijklmnopqrst",
         {"abcdefghij", "klmnopqrst"},
         "a rest exactly as wide as the line after a split: the last line, no blank after it"},
        {U" abcdefghi", {" abcdefghi"}, "the same with a leading space"},
    };
    // Only W is widened; the other characters keep the width of 100, so the remaining rows can be
    // worked out by counting characters.
    object->SetCharWidth(U'W', 1500);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(row.lines, PrintOnObject(row.text)) << object->LogText();
    }
}

// 32767 is the largest signed 16-bit number, so a line count or index kept in 16 bits would
// overflow on this text. The test checks the number of lines, the last text and the final
// position.
TEST_F(TextFlow, AParagraphOfMoreThan32767LinesPrintsEveryLine) {
    // 40,000 one-letter words on a line one letter wide: a line each. Widths are counted from
    // the length so the test stays fast.
    auto surface = std::make_shared<testing::LineCollector>(100, 6000);
    surface->SetUniformWidth(100);
    // The first word has no space before it, so the text holds 39,999 spaces. Each of them is used
    // up as a break space, which leaves exactly 40,000 lines of one letter.
    std::u32string text;
    for (int i = 0; i < 40000; ++i)
        text += i == 0 ? U"a" : U" a";

    ASSERT_TRUE(engine.PrintTextToObject(text, surface));
    ASSERT_EQ(40000u, surface->Lines().size());
    EXPECT_EQ(U"a", surface->Lines().back());
    // 40000 * 240 is 9,600,000, which is below 2^24, so the comparison stays exact even in single
    // precision.
    EXPECT_EQ(40000 * 240, surface->CurrentY()) << "one line height each, none printed twice";
}

// Both limits are inclusive: 1000 - 450 - 450 leaves 100, just enough for one space, and 1000 -
// 500 - 260 leaves 240, just enough for one line. One twip less in either direction and nothing is
// printed, yet the call still returns true, so a caller can't tell a skip from a print by the
// result.
TEST_F(TextFlow, ATextBoxSmallerThanOneSpaceOrOneLineSkipsTheTextSilently) {
    // The object is 1000 by 1000; the text box is what the margins leave.
    struct Row {
        float left, right, top, down;
        bool prints;
        const char* why;
    };
    const Row rows[] = {
        {450, 451, 0, 0, false, "99 across is narrower than a space"},
        {450, 450, 0, 0, true, "100 across holds one space exactly"},
        {0, 0, 500, 261, false, "239 down is lower than one line"},
        {0, 0, 500, 260, true, "240 down holds one line exactly"},
    };
    auto square = std::make_shared<FakeObject>(1000, 1000);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The margins are fields of the engine and keep their values between calls, so each row
        // sets all four instead of relying on the row before.
        engine.LeftMargin = row.left;
        engine.RightMargin = row.right;
        engine.TopMargin = row.top;
        engine.DownMargin = row.down;
        square->ClearLog();
        ASSERT_TRUE(engine.PrintTextToObject(U"a", square)) << "the skip is not reported";
        EXPECT_EQ(row.prints ? Lines{"a"} : Lines{}, PrintedTexts(*square)) << square->LogText();
    }
}

// The box is 1000 high with no margins, so it passes the one-line test although only 100 remain
// below the cursor. If the remaining room were measured instead, "b" would be skipped silently.
TEST_F(TextFlow, TheTextBoxTestMeasuresTheWholeBoxNotTheRoomBelow) {
    auto square = std::make_shared<FakeObject>(1000, 1000);
    ASSERT_TRUE(engine.DocumentStartToObject(square));
    ASSERT_TRUE(engine.DocumentPrintText(U"a"));
    // Moving the surface's cursor is enough to move the next text: a later call in the same
    // document continues from the surface's current position.
    square->SetCurrentY(900);  // 100 left above the bottom, less than a line

    ASSERT_TRUE(engine.DocumentPrintText(U"b"));
    EXPECT_EQ((Lines{"a", "b"}), PrintedTexts(*square)) << square->LogText();
    EXPECT_EQ(900, square->Printed().back().y) << "on an object it runs on below the bottom";
}

// The call reports the missing document by returning false, not by throwing, and leaves both the
// HasPrinted state and the printer untouched.
TEST_F(TextFlow, DocumentPrintTextNeedsAnOpenDocument) {
    EXPECT_FALSE(engine.DocumentPrintText(U"text"));
    EXPECT_FALSE(EngineProbe::HasPrinted(engine));
    EXPECT_EQ("", printer.LogText());
}

// The open document is on object, while the refused calls aim at the printer and at a different
// object. Empty logs on all three show that the refusal comes before any surface is touched.
TEST_F(TextFlow, OneCallOperationsRefuseWhileADocumentIsOpen) {
    auto other = std::make_shared<FakeObject>(1000, 6000);
    ASSERT_TRUE(engine.DocumentStartToObject(object));

    EXPECT_FALSE(engine.PrintText(U"text"));
    EXPECT_FALSE(engine.PrintTextToObject(U"text", other));

    EXPECT_TRUE(EngineProbe::DocumentOpen(engine)) << "the open document is left as it was";
    EXPECT_EQ(object, EngineProbe::Surface(engine));
    EXPECT_EQ("", printer.LogText());
    EXPECT_EQ("", object->LogText());
    EXPECT_EQ("", other->LogText());
}

// LeftMargin 100 leaves a line width of 900, which "aaaa bbbb" fills exactly. On a page 1000 high,
// lines start at 40, 280, 520 and 760; the fourth ends exactly at 1000 and still fits, so only "f"
// goes to a second page.
TEST_F(TextFlow, PrintTextPrintsOneJobFromTheTopMargin) {
    printer.SetScaleSize(1000, 1000);
    engine.LeftMargin = 100;
    engine.TopMargin = 40;
    engine.ForeColor = 255;

    ASSERT_TRUE(engine.PrintText(U"aaaa bbbb cccc\r\nd\r\ne\r\nf"));

    // The whole log is compared, so the order counts too: the settings come before the first
    // print, and x is set again for each line. The new page comes after "y 1000", when there is
    // another line to print, so a text that just fills its page adds no blank one.
    EXPECT_EQ(
        "orientation 1\ncopies 1\nfont Printer Font\nforecolor 255\ny 40\n"
        "x 100\nprint 100,40 \"aaaa bbbb\"\ny 280\n"
        "x 100\nprint 100,280 \"cccc\"\ny 520\n"
        "x 100\nprint 100,520 \"d\"\ny 760\n"
        "x 100\nprint 100,760 \"e\"\ny 1000\n"
        "newpage\ny 40\nx 100\nprint 100,40 \"f\"\ny 280\n"
        "enddoc\n",
        printer.LogText());
    EXPECT_EQ(1, printer.JobsEnded());
    EXPECT_FALSE(EngineProbe::DocumentOpen(engine));
}

// A one-call operation ignores where the object's cursor stood: the lines are at 120 and 120 + 240
// = 360, not below 3000.
TEST_F(TextFlow, PrintTextToObjectPrintsFromTheTopMarginAndEndsNoJob) {
    object->SetCurrentY(3000);
    engine.TopMargin = 120;

    ASSERT_TRUE(engine.PrintTextToObject(U"ab\r\ncd", object));

    ASSERT_EQ(2u, object->Printed().size()) << object->LogText();
    EXPECT_EQ(120, object->Printed()[0].y);
    EXPECT_EQ(360, object->Printed()[1].y);
    EXPECT_EQ(0, printer.JobsEnded());
    EXPECT_FALSE(EngineProbe::DocumentOpen(engine));
}

// The steps form one document and each relies on the position the previous one left, so they can't
// be reordered or run alone. "c" restarts at 40 and ends at 280, where "d" begins; "e" and "f"
// follow at 520 and 760, the page is then full, and "g" opens page 2 at 40. Expected placements
// are pairs of page and y.
TEST_F(TextFlow, EachCallContinuesBelowOrStartsAtTheTopMarginAsTheRulesSay) {
    printer.SetScaleSize(1000, 1000);
    engine.TopMargin = 40;
    ASSERT_TRUE(engine.DocumentStart());
    // The cursor is moved away from the top margin first, so "a" at 40 proves that the first call
    // sets the position itself.
    printer.SetCurrentY(700);

    struct Step {
        std::u32string text;
        bool below;
        bool newPageFirst;
        std::vector<Placed> expected;
        const char* why;
    };
    // PageBottom is 1000: four lines fit from 40.
    const Step steps[] = {
        {U"a", true, false, {{1, 40}}, "the first call of a document starts at the top margin"},
        {U"b", true, false, {{1, 280}}, "the default continues below the earlier text"},
        {U"c", false, false, {{1, 40}}, "false starts again at the top of the same page"},
        {U"d\r\ne\r\nf\r\ng",
         true,
         false,
         {{1, 280}, {1, 520}, {1, 760}, {2, 40}},
         "a text that runs onto a second page by itself"},
        {U"h", true, false, {{2, 280}}, "the next call continues below it on the new page"},
        {U"i", true, true, {{3, 40}}, "after DocumentNewPage the top margin, whatever the flag"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.why);
        // The cursor is moved to 700 again after the page change. "i" at 40 with the flag true
        // then shows that the engine went back to the top margin and didn't continue from the
        // cursor.
        if (step.newPageFirst) {
            ASSERT_TRUE(engine.DocumentNewPage());
            printer.SetCurrentY(700);
        }
        // Clearing leaves only this step's placements to compare; the page count goes on, as the
        // pages 2 and 3 expected later require.
        printer.ClearLog();
        ASSERT_TRUE(engine.DocumentPrintText(step.text, step.below));
        EXPECT_EQ(step.expected, Placements(printer)) << printer.LogText();
    }
    EXPECT_TRUE(engine.DocumentEnd());
}

// HasPrinted records that a call completed, not that something was drawn. The next call therefore
// follows the rule for continuing, even though the object is still blank.
TEST_F(TextFlow, ACallThatDrewNothingStillCountsAsPrinted) {
    ASSERT_TRUE(engine.DocumentStartToObject(object));
    engine.RightMargin = 950;  // 50 across: narrower than a space
    ASSERT_TRUE(engine.DocumentPrintText(U"lost"));
    EXPECT_TRUE(EngineProbe::HasPrinted(engine));
    EXPECT_EQ(Lines{}, PrintedTexts(*object));

    engine.RightMargin = 0;
    // The position tells the two rules apart: had the skipped call not counted, "kept" would be
    // the document's first text and would start at the top margin, 0, instead of 3000.
    object->SetCurrentY(3000);  // the caller moved on
    ASSERT_TRUE(engine.DocumentPrintText(U"kept"));
    ASSERT_EQ(1u, object->Printed().size());
    EXPECT_EQ(3000, object->Printed()[0].y) << "continues from the surface's current position";
}

// Unlike a silent skip, a call that throws doesn't count as printed. The exception passes through
// the engine unchanged in its code, and the document stays open, so ending it remains the caller's
// task.
TEST_F(TextFlow, ASurfaceErrorReachesTheCallerAndLeavesHasPrintedAsItWas) {
    object->Refuse("Print");
    ASSERT_TRUE(engine.DocumentStartToObject(object));
    try {
        engine.DocumentPrintText(U"ab");
        // Reached only if no exception came; without it the test would pass when the error is
        // swallowed.
        ADD_FAILURE() << "the surface refused Print";
    } catch (const HostError& e) {
        EXPECT_EQ(ErrorCode::DeviceError, e.Code());
    }
    EXPECT_FALSE(EngineProbe::HasPrinted(engine));
    EXPECT_TRUE(EngineProbe::DocumentOpen(engine));
}

}  // namespace
}  // namespace impaginatore
