// Page capacity: how much of a text fits in the room left on the page, where the count starts,
// and what it leaves on the surface.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "engine/Impaginatore.h"
#include "tests/support/EngineProbe.h"
#include "tests/support/FakeHost.h"

namespace impaginatore {
namespace {

using testing::FakeHost;
using testing::FakeObject;
using testing::FakePrinter;

// 23 characters: the CR at 17, the LF at 18, "delta" at 19 to 23.
const std::u32string kExample = U"alpha beta gamma\r\ndelta";

// HIMETRIC counts 2540 to the inch and the default surfaces here use twips, 1440 to the inch, so
// 254 become 144 and 127 become 72. The tests use such a picture to move the position down by a
// known amount.
Picture MakePicture(int32_t widthHimetric, int32_t heightHimetric) {
    return Picture(std::make_shared<PixelImage>(), widthHimetric, heightHimetric);
}

struct CountRow {
    std::u32string text;
    int32_t startChar;
    float room;  // the object's height: the count starts at its top, margins 0
    // A false result still sets lastChar: 0 for an empty text or a start past the end, StartChar
    // when no line could be placed, and the last counted character when the count stops later.
    bool fits;
    int32_t lastChar;
    const char* why;
    int32_t interlinea = 1;
    float lineHeight = 24;
    float lineWidth = 105;
};

// Every character, the space included, 10 units wide, lines 24 high, LineWidth 105, measured on
// a fresh object from its top.
void CheckCounts(const CountRow* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const CountRow& row = rows[i];
        SCOPED_TRACE(row.why);
        FakeHost host;
        Impaginatore engine(host);
        engine.Interlinea = row.interlinea;
        auto object = std::make_shared<FakeObject>(row.lineWidth, row.room);
        object->SetCharWidth(10);
        object->SetCharWidth(U'W', 200);
        object->SetLineHeight(row.lineHeight);

        int32_t lastChar = -99;
        EXPECT_EQ(row.fits, engine.GetNextPageForObject(row.text, row.startChar, lastChar, object));
        EXPECT_EQ(row.lastChar, lastChar);
        EXPECT_TRUE(object->Printed().empty()) << "the count draws nothing";
    }
}

// The budget is the room divided by the line height, whole lines only: 50 / 24 gives 2. Ten
// characters make 100 units, so within 105 the first line breaks at the space at 11 and includes
// that space. Gamma takes the second line, and its CR and LF are counted with it at no further
// cost, which gives 18.
TEST(PageCapacity, WorkedExample) {
    const CountRow rows[] = {
        {kExample, 1, 50, true, 18, "budget 2: broken at the space at 11, gamma fits, the LF"},
        {kExample, 1, 30, true, 11, "budget 1: the space after beta"},
        {kExample, 1, 80, true, 23, "budget 3: the whole text"},
        {kExample, 1, 50, true, 11, "Interlinea 2: the first line takes the budget of 2", 2},
        {U"abcdefghijklmn", 1, 30, true, 11, "no space: k, the first letter that does not fit"},
    };
    CheckCounts(rows, std::size(rows));
}

// Two comparisons differ at the edge. A rest that has a space to break at is taken whole only if
// it is narrower than the line, so "abcd efghi" at exactly 100 is still broken at 5. A space is
// accepted when the text before it is narrower or exactly as wide, as with the 110 units before
// the space at 12.
TEST(PageCapacity, EdgeCases) {
    // Room and line height are rounded to whole numbers, halves to even, before the division: 70.5
    // and 23.5 become 70 and 24 and give 2 lines, not 3. Interlinea is subtracted for each line,
    // and a line may start while anything is left: a budget of 3 with Interlinea 2 drops to 1,
    // admits the second line, then ends below zero.
    const CountRow rows[] = {
        {kExample, 24, 80, false, 0, "StartChar = Len + 1"},
        {U"", 1, 80, false, 0, "an empty text"},
        {kExample, 23, 80, true, 23, "StartChar = Len: the last character alone"},
        {kExample, 12, 24, true, 18, "from the middle: gamma and its CR LF"},
        {kExample, 7, 23, false, 7, "23 units left, lines 24 high: no room"},
        {kExample, 7, 80, false, 7, "the line narrower than one space", 1, 24, 9},
        {U"a\r\nb\r\nc\r\nd", 1, 70.5f, true, 6, "70.5 / 23.5 is 70 / 24 = 2 lines", 1, 23.5f},
        {U"a\r\nb\r\nc\r\nd", 1, 72, true, 6, "Interlinea 2, budget 3: 1 left after two", 2},
        {kExample, 1, 24, true, 23, "Interlinea 0 never spends the budget", 0},
        {kExample, 1, 24, true, 23, "a negative Interlinea never spends it either", -1},
        {U"a\r\n\r\nb", 1, 48, true, 5, "an empty paragraph costs one line"},
        {U"\r\n\r\n", 1, 24, true, 2, "a text of CR LF: one empty paragraph, then its LF"},
        {U"abcdefghij \r\nx", 1, 24, true, 11, "a break at the space before a CR LF"},
        {U"abcdefghij \r\nx", 1, 48, true, 13, "which costs one more, empty, line"},
        {U"abcdefghij \r\nx", 1, 72, true, 14, "and then x"},
        {U"abc\r\n", 1, 24, true, 5, "a trailing CR LF adds no line: LastChar is Len"},
        {U"abc\r\n", 4, 24, true, 5, "counting from the CR: an empty rest and its LF"},
        {U"ab\rcd\nef", 1, 24, true, 8, "a lone CR or LF is an ordinary character"},
        {U" abcdefghijkl", 1, 24, true, 11, "a leading space is accepted: split by characters"},
        {U"abcdefghij  klmnopqrstuvwxyz", 1, 48, true, 22,
         "the second line begins with the second space: split by characters at t"},
        {U"abcd efghi", 1, 24, true, 5, "exactly LineWidth wide: broken at its last space", 1, 24,
         100},
        {U"abcde fghij klm", 1, 24, true, 12,
         "a space whose preceding text is exactly LineWidth wide is accepted", 1, 24, 110},
        {U"abcdefghij W", 1, 72, false, 11, "a first character wider than the line stops it"},
        {U"Wabc", 1, 72, false, 1, "a first character wider than the line at StartChar"},
    };
    // In the row that ends at t, the first line breaks at 11 and the second opens with the space
    // at 12. Characters 12 to 21 make 100 units, so t at 22 is the first that does not fit and
    // becomes LastChar.
    CheckCounts(rows, std::size(rows));
}

// A rest exactly LineWidth wide with no space that can break it: no prefix of it is wider than the
// line, so the search for the first character that does not fit would run past the paragraph. It
// is counted as one line ending at the paragraph end, as the word wrap prints it.
TEST(PageCapacity, ARestExactlyLineWidthWideWithoutASpaceIsOneLine) {
    const CountRow rows[] = {
        {U"abcdefghij", 1, 24, true, 10, "the last paragraph: the whole text", 1, 24, 100},
        {U"abcdefghij\r\nxyz", 1, 24, true, 12, "ends at the CR, then its LF", 1, 24, 100},
        {U"abcdefghij\r\nxyz", 1, 48, true, 15, "the next paragraph follows", 1, 24, 100},
        {U" abcdefghi", 1, 24, true, 10, "a leading space accepted at start", 1, 24, 100},
        {U"abcdefghij klmnopqrst", 1, 48, true, 21, "the rest after a space break", 1, 24, 100},
    };
    CheckCounts(rows, std::size(rows));
}

// The line height divides the room, so one that rounds to 0 has to be caught before the division.
// The rows expect a plain false with StartChar handed back, although there are 80 units of room.
TEST(PageCapacity, ALineHeightThatRoundsToZeroLeavesNothingToCount) {
    const CountRow rows[] = {
        {kExample, 3, 80, false, 3, "0.4 units high rounds to 0", 1, 0.4f},
        {kExample, 3, 80, false, 3, "0.5 rounds to the even 0", 1, 0.5f},
    };
    CheckCounts(rows, std::size(rows));
}

// The order of the checks is fixed here: room first, then StartChar. With 80 units a start of 0
// raises InvalidArgument; with 23 units under lines of 24 a start of -5 gives false and comes back
// unchanged in lastChar.
TEST(PageCapacity, AStartBelowOneIsRejectedOnceThereIsRoom) {
    FakeHost host;
    Impaginatore engine(host);
    auto object = std::make_shared<FakeObject>(105, 80);
    object->SetCharWidth(10);
    object->SetLineHeight(24);

    int32_t lastChar = -99;
    try {
        engine.GetNextPageForObject(kExample, 0, lastChar, object);
        ADD_FAILURE() << "StartChar 0 was accepted";
    } catch (const HostError& error) {
        EXPECT_EQ(ErrorCode::InvalidArgument, error.Code());
    }

    object->SetScaleSize(105, 23);  // no room: the start is never looked at
    EXPECT_FALSE(engine.GetNextPageForObject(kExample, -5, lastChar, object));
    EXPECT_EQ(-5, lastChar);
}

TEST(PageCapacity, SurfaceErrorsReachTheCaller) {
    FakeHost host;
    Impaginatore engine(host);
    auto object = std::make_shared<FakeObject>(105, 80);
    object->Refuse("TextWidth");
    int32_t lastChar = 0;
    EXPECT_THROW(engine.GetNextPageForObject(kExample, 1, lastChar, object), HostError);
}

// 24 units of room give a budget of 1. Subtracting the lowest int32_t from it makes 2147483649,
// which the type cannot hold. Signed overflow is undefined in C++, and a wrapped budget would turn
// negative and end the count as if the page were full.
TEST(PageCapacity, ABudgetThatWouldWrapRaisesOverflow) {
    FakeHost host;
    Impaginatore engine(host);
    engine.Interlinea = std::numeric_limits<int32_t>::min();  // 1 - Interlinea does not fit
    auto object = std::make_shared<FakeObject>(105, 24);
    object->SetCharWidth(10);
    object->SetLineHeight(24);
    int32_t lastChar = 0;
    try {
        engine.GetNextPageForObject(kExample, 1, lastChar, object);
        ADD_FAILURE() << "the budget wrapped around";
    } catch (const HostError& error) {
        EXPECT_EQ(ErrorCode::Overflow, error.Code());
    }
}

// Both counts share one engine, object and text, so widths kept from the first call would give 11
// again. At 20 units a character "alpha" takes 100 of the 105, and the space at 6 is the last one
// that can end the line.
TEST(PageCapacity, EveryCountMeasuresOnTheSurfaceAnew) {
    FakeHost host;
    Impaginatore engine(host);
    auto object = std::make_shared<FakeObject>(105, 24);
    object->SetCharWidth(10);
    object->SetLineHeight(24);
    int32_t lastChar = 0;
    ASSERT_TRUE(engine.GetNextPageForObject(kExample, 1, lastChar, object));
    EXPECT_EQ(11, lastChar);

    object->SetCharWidth(20);  // a larger font: "alpha" alone fills the line
    ASSERT_TRUE(engine.GetNextPageForObject(kExample, 1, lastChar, object));
    EXPECT_EQ(6, lastChar);
}

// Where the count starts and what it leaves behind.
class CountPreparation : public ::testing::Test {
  protected:
    CountPreparation() {
        object->SetCharWidth(10);
        object->SetLineHeight(24);
        printer.SetCharWidth(10);
        printer.SetLineHeight(24);
    }

    // The declaration order matters: members are built from top to bottom, and both the engine and
    // the printer reference are made from host, so host has to come first.
    FakeHost host;
    Impaginatore engine{host};
    FakePrinter& printer = host.CurrentPrinter();
    // The height is chosen so that lastChar tells where a count started. Below 154, where the
    // pictures in two tests end, 50 units remain and hold two lines, which gives 18. From a top
    // margin of 10 there is room for 8 lines, and the text needs 3, which gives 23.
    std::shared_ptr<FakeObject> object = std::make_shared<FakeObject>(105, 204);
    int32_t lastChar = 0;
};

TEST_F(CountPreparation, WithNoDocumentTheCountUsesThePrinterFromTheTop) {
    printer.SetScaleSize(50, 105);  // portrait; landscape turns it to 105 x 50
    // A count from here would have 10 units, less than a line, so the 18 expected below also
    // proves that the position was reset.
    printer.SetCurrentY(40);        // left over from elsewhere
    printer.ClearLog();
    engine.Orientation = 2;
    engine.Copies = 5;

    EXPECT_TRUE(engine.GetNextPage(kExample, 1, lastChar, true));

    EXPECT_EQ(18, lastChar) << "50 units from the top: two lines";
    EXPECT_EQ(host.Printer(), EngineProbe::Surface(engine));
    EXPECT_TRUE(EngineProbe::IsPrinter(engine));
    EXPECT_FALSE(EngineProbe::DocumentOpen(engine));
    EXPECT_FALSE(EngineProbe::HasPrinted(engine));
    EXPECT_FALSE(EngineProbe::ContinueBelow(engine)) << "nothing printed: from the top";
    EXPECT_EQ(
        "orientation 2\n"
        "font Printer Font\n"
        "forecolor 0\n"
        "y 0\n",
        printer.LogText())
        << "no copies, no job, nothing drawn";
    EXPECT_EQ(1, printer.Copies());
}

TEST_F(CountPreparation, WithNoDocumentTheCountForAnObjectUsesTheObject) {
    ASSERT_TRUE(engine.GetNextPage(kExample, 1, lastChar));  // the printer first
    engine.ForeColor = 0x00FF00;

    EXPECT_TRUE(engine.GetNextPageForObject(kExample, 1, lastChar, object));

    EXPECT_EQ(23, lastChar);
    EXPECT_EQ(object, EngineProbe::Surface(engine));
    EXPECT_FALSE(EngineProbe::IsPrinter(engine));
    EXPECT_EQ(engine.Font(), object->Font()) << "the surface keeps the engine's font";
    EXPECT_EQ(0x00FF00, object->ForeColor());
}

TEST_F(CountPreparation, ANullObjectWithNoDocumentIsRejectedBeforeAnythingChanges) {
    EXPECT_THROW(engine.GetNextPageForObject(kExample, 1, lastChar, nullptr), HostError);
    EXPECT_EQ(nullptr, EngineProbe::Surface(engine));
}

TEST_F(CountPreparation, InAPrinterDocumentTheFlagChoosesWhereTheCountStarts) {
    printer.SetScaleSize(105, 204);
    engine.TopMargin = 10;
    ASSERT_TRUE(engine.DocumentStart());
    ASSERT_TRUE(engine.DocumentPrintPicture(MakePicture(254, 254)));  // 144 twips: to 154

    EXPECT_TRUE(engine.GetNextPage(kExample, 1, lastChar, true));
    EXPECT_EQ(18, lastChar) << "50 units below the picture: two lines";
    EXPECT_TRUE(EngineProbe::ContinueBelow(engine));
    EXPECT_FLOAT_EQ(154, printer.CurrentY()) << "the position is kept";

    // Only the flag differs from the count above. False moves the surface's position back to the
    // top margin, so a count can change where the surface stands even though it draws nothing.
    EXPECT_TRUE(engine.GetNextPage(kExample, 1, lastChar, false));
    EXPECT_EQ(23, lastChar) << "194 units from the top margin: everything";
    EXPECT_FALSE(EngineProbe::ContinueBelow(engine));
    EXPECT_FLOAT_EQ(10, printer.CurrentY()) << "moved to TopOffset";
    EXPECT_TRUE(EngineProbe::HasPrinted(engine)) << "a count does not change what was printed";
    EXPECT_EQ(1u, printer.Pictures().size());
}

TEST_F(CountPreparation, InADocumentTheObjectGivenIsIgnored) {
    ASSERT_TRUE(engine.DocumentStart());
    object->ClearLog();

    EXPECT_TRUE(engine.GetNextPageForObject(kExample, 1, lastChar, object));

    EXPECT_EQ(host.Printer(), EngineProbe::Surface(engine));
    EXPECT_TRUE(EngineProbe::IsPrinter(engine));
    EXPECT_EQ("", object->LogText());
    EXPECT_EQ(23, lastChar) << "the whole printer page has room";
}

// GetNextPageForObject takes no flag of its own. It uses the one stored by the last call that
// carried it, whether that printed a picture or was GetNextPage, so the order of the calls below
// decides each result.
TEST_F(CountPreparation, TheCountForAnObjectFollowsTheLastCallThatContinuedOrNot) {
    engine.TopMargin = 10;
    ASSERT_TRUE(engine.DocumentStartToObject(object));
    ASSERT_TRUE(engine.DocumentPrintPicture(MakePicture(127, 127)));        // 72 twips: to 82
    ASSERT_TRUE(engine.DocumentPrintPicture(MakePicture(127, 127), true));  // to 154

    EXPECT_TRUE(engine.GetNextPageForObject(kExample, 1, lastChar, object));
    EXPECT_EQ(18, lastChar) << "continued: 50 units below the second picture";

    ASSERT_TRUE(engine.DocumentPrintPicture(MakePicture(127, 127), false));  // 10 to 82
    EXPECT_TRUE(engine.GetNextPageForObject(kExample, 1, lastChar, object));
    EXPECT_EQ(23, lastChar) << "not continued: from the top margin";
    EXPECT_FLOAT_EQ(10, object->CurrentY());

    // GetNextPage sets the flag for the counts that follow it; the caller then draws on the
    // object itself, down to 154.
    ASSERT_TRUE(engine.GetNextPage(kExample, 1, lastChar, true));
    // Moving the object by hand keeps position and flag apart: only a count that starts from the
    // position finds 50 units here and stops at 18.
    object->SetCurrentY(154);
    EXPECT_TRUE(engine.GetNextPageForObject(kExample, 1, lastChar, object));
    EXPECT_EQ(18, lastChar) << "after GetNextPage with the flag true: from the position";

    ASSERT_TRUE(engine.GetNextPage(kExample, 1, lastChar, false));
    object->SetCurrentY(154);
    EXPECT_TRUE(engine.GetNextPageForObject(kExample, 1, lastChar, object));
    EXPECT_EQ(23, lastChar) << "after GetNextPage with the flag false: from the top margin";
    EXPECT_FLOAT_EQ(10, object->CurrentY());
}

}  // namespace
}  // namespace impaginatore
