// Cutting a text where a page-capacity count ended: the piece the count measured, and where the
// rest begins. Every character, the space included, is 10 units wide ("W" 200), lines 24 high,
// LineWidth 105, counted on a fresh object from its top.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Impaginatore.h"
#include "tests/support/FakeHost.h"

namespace impaginatore {
namespace {

using testing::FakeHost;
using testing::FakeObject;
using testing::Utf8;

struct CutRow {
    std::u32string text;
    int32_t startChar;
    float room;
    std::u32string piece;  // characters StartChar to PieceEnd
    int32_t restStart;
    const char* why;
    bool textGoesOn = false;
};

void CheckCuts(const CutRow* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const CutRow& row = rows[i];
        SCOPED_TRACE(row.why);
        FakeHost host;
        Impaginatore engine(host);
        auto object = std::make_shared<FakeObject>(105, row.room);
        object->SetCharWidth(10);
        object->SetCharWidth(U'W', 200);
        object->SetLineHeight(24);

        int32_t lastChar = 0;
        const bool counted = engine.GetNextPageForObject(row.text, row.startChar, lastChar, object);
        const TextCut cut =
            engine.CutAfterCount(row.text, row.startChar, counted, lastChar, row.textGoesOn);
        ASSERT_GE(cut.PieceEnd, row.startChar - 1) << "LastChar " << lastChar;
        const std::u32string piece =
            row.text.substr(static_cast<size_t>(row.startChar - 1),
                            static_cast<size_t>(cut.PieceEnd - row.startChar + 1));
        EXPECT_EQ(Utf8(row.piece), Utf8(piece)) << "LastChar " << lastChar;
        EXPECT_EQ(row.restStart, cut.RestStart) << "LastChar " << lastChar;
    }
}

TEST(CutAfterCount, EachWayALineEnds) {
    const std::u32string example = U"alpha beta gamma\r\ndelta";
    const CutRow rows[] = {
        {example, 1, 50, U"alpha beta gamma\r\n", 19, "a paragraph's end: its CR LF goes along"},
        {example, 12, 24, U"gamma\r\n", 19, "from the middle, to the paragraph's end"},
        {example, 1, 30, U"alpha beta", 12, "broken at a space: the space is left out"},
        {U"abcdefghijklmn", 1, 30, U"abcdefghij", 11, "a word split: k begins the rest"},
        {U"ab W", 1, 72, U"ab", 4, "the count stops before W, wider than the line"},
        {example, 1, 80, example, 24, "the whole text"},
    };
    CheckCuts(rows, std::size(rows));
}

TEST(CutAfterCount, NothingCountedLeavesThePieceEmpty) {
    const CutRow rows[] = {
        {U"abc", 2, 23, U"", 2, "less room than one line: false with LastChar = StartChar"},
        {U"abc", 4, 80, U"", 4, "StartChar past the text: false with LastChar 0"},
        {U"Wabc", 1, 72, U"", 1, "W at StartChar, wider than the line"},
    };
    CheckCuts(rows, std::size(rows));
}

// At the text's end LastChar is Len(Text) whether the last line fitted or broke at the text's
// final character: a final space is kept when it is the text's own, and left out when a line
// break consumed it.
TEST(CutAfterCount, AtTheTextsEndOnlyABreakSpaceIsLeftOut) {
    const CutRow rows[] = {
        {U"a ", 1, 30, U"a ", 3, "the line 'a ' fits: its space is the text's own"},
        {U"abc  ", 1, 30, U"abc  ", 6, "two final spaces on a line that fits"},
        {U"ab\r\nc ", 1, 80, U"ab\r\nc ", 7, "after a paragraph, the last line fits"},
        {U"abcdefghij ", 1, 30, U"abcdefghij", 12, "110 wide: broken at the final space"},
        {U"abcdefghij ", 1, 100, U"abcdefghij", 12, "room to spare: still broken there"},
        {U"ab\r\nabcdefghij ", 1, 100, U"ab\r\nabcdefghij", 16,
         "the last paragraph's line breaks at the final space"},
        {U"abcdefghij abcdefghij ", 1, 100, U"abcdefghij abcdefghij", 23,
         "the second line breaks at the final space"},
        {U"xxabcdefghij ", 3, 30, U"abcdefghij", 14,
         "counted from 3 the line breaks at the final space (from 1 it would fit)"},
        {U"xxabcdefghij ", 1, 100, U"xxabcdefghij ", 14,
         "counted from 1: xxabcdefgh, then 'ij ' fits"},
        {U"abcdefghijk", 1, 30, U"abcdefghijk", 12,
         "k split off with no room left: kept, positions cannot tell it from a fit"},
        {U"abcdefghijk", 1, 100, U"abcdefghijk", 12, "k on a line of its own that fits"},
    };
    CheckCuts(rows, std::size(rows));
}

// A caller that counts Text followed by more (a CR LF it added, or the text Text begins) says
// so: LastChar at Text's last character is then a line break there.
TEST(CutAfterCount, WhenTheTextGoesOnItsLastCharacterIsABreak) {
    const CutRow rows[] = {
        {U"abcdefghijk", 1, 30, U"abcdefghij", 11, "k split off begins the rest", true},
        {U"abc ", 1, 30, U"abc", 5, "a final space is a break space", true},
    };
    CheckCuts(rows, std::size(rows));

    // The count asked on the text with a CR LF added: a LastChar past the text takes all of it.
    FakeHost host;
    Impaginatore engine(host);
    auto object = std::make_shared<FakeObject>(105, 30);
    object->SetCharWidth(10);
    object->SetLineHeight(24);
    int32_t lastChar = 0;
    ASSERT_TRUE(engine.GetNextPageForObject(U"abc\r\n", 1, lastChar, object));
    ASSERT_EQ(5, lastChar);
    const TextCut cut = engine.CutAfterCount(U"abc", 1, true, lastChar, true);
    EXPECT_EQ(3, cut.PieceEnd);
    EXPECT_EQ(4, cut.RestStart);
}

}  // namespace
}  // namespace impaginatore
