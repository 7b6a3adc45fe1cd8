// Line output: the page-break test, placement by Align, justification and line spacing, seen
// through the lines the engine prints. Characters are 100 twips wide and lines 240 high unless a
// test says otherwise.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Impaginatore.h"
#include "tests/support/FakeHost.h"
#include "tests/support/LineCollector.h"

namespace impaginatore {
namespace {

using testing::FakeHost;
using testing::FakeObject;
using testing::PrintedTexts;

class LineOutput : public ::testing::Test {
  protected:
    FakeHost host;
    Impaginatore engine{host};
    testing::FakePrinter& printer = host.CurrentPrinter();
    std::shared_ptr<FakeObject> object = std::make_shared<FakeObject>(1000, 1000);
};

using testing::Placed;
using testing::Placements;

TEST_F(LineOutput, ANewPageComesOnlyWhenTheLineWouldEndStrictlyBelowPageBottom) {
    // The sheet is 1000 high with no bottom margin, so PageBottom is 1000. With a top margin of
    // 40 the fourth line runs from 760 to exactly 1000.
    struct Row {
        bool onPrinter;
        float topMargin;
        std::vector<Placed> lines;
        const char* why;
    };
    const Row rows[] = {
        {true,
         40,
         {{1, 40}, {1, 280}, {1, 520}, {1, 760}, {2, 40}},
         "d ends exactly on PageBottom and stays; e would end at 1240, so a new page first and "
         "e at TopOffset"},
        {true,
         41,
         {{1, 41}, {1, 281}, {1, 521}, {2, 41}, {2, 281}},
         "one unit lower, d would end at 1001: it starts the new page"},
        {false,
         40,
         {{1, 40}, {1, 280}, {1, 520}, {1, 760}, {1, 1000}},
         "an object has no pages: e prints below the bottom margin"},
        {false,
         41,
         {{1, 41}, {1, 281}, {1, 521}, {1, 761}, {1, 1001}},
         "nor does any line on an object"},
    };
    printer.SetScaleSize(1000, 1000);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        engine.TopMargin = row.topMargin;
        printer.ClearLog();
        object->ClearLog();
        const std::u32string text = U"a\r\nb\r\nc\r\nd\r\ne";
        ASSERT_TRUE(row.onPrinter ? engine.PrintText(text)
                                  : engine.PrintTextToObject(text, object));
        const testing::RecordingSurface& surface =
            row.onPrinter ? static_cast<testing::RecordingSurface&>(printer) : *object;
        EXPECT_EQ(row.lines, Placements(surface)) << surface.LogText();
    }
}

TEST_F(LineOutput, AlignPlacesEachLine) {
    // LeftOffset 144, RightOffset 100, LineWidth 901. The first line is 700 wide, the second 200.
    struct Row {
        int32_t align;
        float firstX, secondX;
        const char* why;
    };
    const Row rows[] = {
        {0, 144, 144, "left: at LeftOffset"},
        {1, 345, 845, "right: ScaleWidth - RightOffset - the line's width"},
        {2, 244.5, 494.5, "centred: (901 - 700) / 2 + 144, the half not rounded"},
        {3, 144, 144, "justified without a space to widen: unchanged at LeftOffset"},
        {4, 77, 0, "no placement: where CurrentX stands, the surface's left edge after a Print"},
        {-1, 77, 0, "negative values place nothing either"},
    };
    auto wide = std::make_shared<FakeObject>(1145, 6000);
    engine.LeftMargin = 144;
    engine.RightMargin = 100;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        engine.Align = row.align;
        wide->ClearLog();
        wide->SetCurrentX(77);
        ASSERT_TRUE(engine.PrintTextToObject(U"abcdefg\r\nab", wide));
        ASSERT_EQ(2u, wide->Printed().size()) << wide->LogText();
        EXPECT_EQ(row.firstX, wide->Printed()[0].x) << wide->LogText();
        EXPECT_EQ(row.secondX, wide->Printed()[1].x) << wide->LogText();
        EXPECT_EQ((std::vector<std::string>{"abcdefg", "ab"}), PrintedTexts(*wide));
    }
}

TEST_F(LineOutput, JustificationSharesTheFreeWidthAmongTheSpacesFromTheRight) {
    // One-line paragraphs with the last line justified too. Letters are 100 wide; the space's
    // width and the free width (ScaleWidth - margins - the line's width) vary by row.
    struct Row {
        float spaceWidth;
        std::u32string text;
        float freeWidth;
        std::string printed;
        const char* why;
    };
    const Row rows[] = {
        {60.5, U"ab cd ef gh", 500.5, "ab   cd    ef    gh",
         "space 60.5 rounds to 60, free 500.5 to 500: 8 extra over 3 gaps, 2 each and the "
         "remainder of 2 to the rightmost gaps"},
        {60, U"ab cd ef gh", 330, "ab  cd   ef   gh", "5 extra: 1, 2, 2 added from the left"},
        {60, U"ab cd ef gh", 390, "ab   cd   ef   gh", "6 extra: 2, 2, 2"},
        {61.5, U"ab cd ef gh", 500, "ab   cd    ef    gh", "space 61.5 rounds to 62: 8 extra"},
        {60, U"ab cd ef gh", 479.5, "ab   cd    ef    gh",
         "the free width is rounded before the division: 480 / 60 is 8, not 479 / 60"},
        {60, U"ab  cd", 240, "ab      cd", "a run of two spaces is two gaps, 2 added to each"},
        {60, U" ab cd ", 300, "  ab   cd   ",
         "leading and trailing spaces are gaps too: 5 extra, 1, 2, 2"},
        {60, U"abcdefg", 500, "abcdefg", "no space: unchanged"},
        {60, U"ab cd", 59, "ab cd", "less than one space of free width: unchanged"},
        {0.4f, U"ab cd", 500, "ab cd",
         "a space that rounds to no width leaves the line unjustified instead of dividing by 0"},
        {0.5, U"ab cd", 500, "ab cd", "0.5 rounds to the even 0 as well"},
    };
    engine.Align = 3;
    engine.DoNotGiustifyLastLine = false;
    engine.LeftMargin = 144;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        auto surface = std::make_shared<FakeObject>(1000, 6000);
        surface->SetCharWidth(U' ', row.spaceWidth);
        surface->SetScaleSize(144 + surface->TextWidth(row.text) + row.freeWidth, 6000);
        ASSERT_TRUE(engine.PrintTextToObject(row.text, surface));
        ASSERT_EQ(1u, surface->Printed().size()) << surface->LogText();
        EXPECT_EQ(row.printed, PrintedTexts(*surface)[0]);
        EXPECT_EQ(144, surface->Printed()[0].x) << "justified lines start at LeftOffset";
    }
}

TEST_F(LineOutput, DoNotGiustifyLastLineKeepsEachParagraphsLastLineAsItIs) {
    // LineWidth 1000: "aa bb cc dd ee" breaks after "cc" (800 wide, 200 free: 1 more space in
    // each gap). "ab cd" is a paragraph of one line, its own last line.
    struct Row {
        bool doNotJustifyLast;
        std::vector<std::string> printed;
        const char* why;
    };
    const Row rows[] = {
        {true, {"aa  bb  cc", "dd ee", "ab cd"}, "only the first line is widened"},
        {false,
         {"aa  bb  cc", "dd      ee", "ab      cd"},
         "last lines and one-line paragraphs are widened too: 500 free, 5 more spaces"},
    };
    engine.Align = 3;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        engine.DoNotGiustifyLastLine = row.doNotJustifyLast;
        object->ClearLog();
        ASSERT_TRUE(engine.PrintTextToObject(U"aa bb cc dd ee\r\nab cd", object));
        EXPECT_EQ(row.printed, PrintedTexts(*object)) << object->LogText();
        for (const auto& line : object->Printed())
            EXPECT_EQ(0, line.x) << "every justified line starts at LeftOffset";
    }
}

TEST_F(LineOutput, AJustifiedLineOfMoreThan32767CharactersIsWidenedWhole) {
    // 40,000 characters 1 wide, every second one a space: 20,000 gaps. The line is 10,000 short
    // of the width, so the rightmost 10,000 gaps receive one more space each.
    auto surface = std::make_shared<testing::LineCollector>(50000, 6000);
    surface->SetUniformWidth(1);
    std::u32string line(40000, U'a');
    for (std::size_t i = 1; i < line.size(); i += 2)
        line[i] = U' ';
    std::u32string expected;
    for (std::size_t i = 0; i < line.size(); ++i) {
        expected += line[i];
        if (line[i] == U' ' && i / 2 >= 10000)
            expected += U' ';
    }
    engine.Align = 3;
    engine.DoNotGiustifyLastLine = false;

    ASSERT_TRUE(engine.PrintTextToObject(line, surface));
    ASSERT_EQ(1u, surface->Lines().size());
    EXPECT_EQ(50000u, surface->Lines()[0].size());
    EXPECT_TRUE(surface->Lines()[0] == expected);
}

TEST_F(LineOutput, JustificationRefusesToAddMoreThan65536SpacesToALine) {
    // Negative margins make the box as wide as they like. Spaces 1 wide: the free width of the
    // line "a b" is the box's width less 3, all of it added as spaces. Up to 65,536 added
    // spaces the line is widened; beyond, the host's overflow error ends the call instead of a
    // line of millions of spaces.
    struct Row {
        float leftMargin;
        bool raises;
        const char* why;
    };
    const Row rows[] = {
        {-(65536.0f + 3 - 1000), false, "exactly 65,536 added spaces: widened"},
        {-(65537.0f + 3 - 1000), true, "one more: overflow"},
        {-2e9f, true, "a box two billion twips wide: overflow, not gigabytes of spaces"},
    };
    auto surface = std::make_shared<testing::LineCollector>(1000, 6000);
    surface->SetUniformWidth(1);
    engine.Align = 3;
    engine.DoNotGiustifyLastLine = false;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        surface->Clear();
        engine.LeftMargin = row.leftMargin;
        if (row.raises) {
            try {
                engine.PrintTextToObject(U"a b", surface);
                ADD_FAILURE() << "no error";
            } catch (const HostError& error) {
                EXPECT_EQ(ErrorCode::Overflow, error.Code());
            }
            EXPECT_TRUE(surface->Lines().empty());
            engine.DocumentEnd();  // the failed call left its document open
        } else {
            ASSERT_TRUE(engine.PrintTextToObject(U"a b", surface));
            ASSERT_EQ(1u, surface->Lines().size());
            EXPECT_EQ(3u + 65536u, surface->Lines()[0].size());
        }
    }
}

TEST_F(LineOutput, InterlineaAddsHeightsOfAAfterEachLine) {
    struct Row {
        int32_t interlinea;
        std::vector<float> ys;
        float after;
        const char* why;
    };
    const Row rows[] = {
        {1, {0, 240, 480}, 720, "single: the Print's own advance only"},
        {2, {0, 480, 960}, 1440, "double: one more height of A"},
        {3, {0, 720, 1440}, 2160, "triple: two more"},
        {0, {0, 0, 0}, 0, "0 moves back up by one height: the lines print over each other"},
        {-1, {0, -240, -480}, -720, "negative factors move further up; nothing is reported"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        engine.Interlinea = row.interlinea;
        object->ClearLog();
        ASSERT_TRUE(engine.PrintTextToObject(U"a\r\nb\r\nc", object));
        std::vector<float> ys;
        for (const auto& line : object->Printed())
            ys.push_back(line.y);
        EXPECT_EQ(row.ys, ys) << object->LogText();
        EXPECT_EQ(row.after, object->CurrentY());
    }
}

}  // namespace
}  // namespace impaginatore
