// The tool's margins count from the sheet's edge and default to 2 cm; the engine is given them in
// twips from the printable area, converted as the engine converts each unit, less the printer's
// unprintable border. A margin inside the border prints from the border, and the user is told.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/core/Failure.h"
#include "cli/core/SheetMargins.h"
#include "surface/ScaleCodes.h"

namespace impaginatore::cli {
namespace {

// Expected margins in twips, held as floats because they are compared with the engine's float
// options; the expected values are whole numbers, so exact equality holds.
struct Twips {
    float left, right, top, bottom;
};

// Sides go in the order left, right, top, bottom, unlike the CSS order. An empty optional means
// the side was not given and falls to the 2 cm default, whereas 0 is a margin in its own right and
// must not be replaced by it.
Options WithMargins(int32_t unit, std::optional<float> left, std::optional<float> right,
                    std::optional<float> top, std::optional<float> bottom) {
    Options options;
    options.unit = unit;
    options.left = left;
    options.right = right;
    options.top = top;
    options.bottom = bottom;
    return options;
}

// Each side is converted to twips by its unit, then loses its side of the border, and stops at 0.
// With 3 cm at the top and a border of 720, 3 * 567 = 1701 and 1701 - 720 = 981. With 0.2 cm at
// the left and a border of 360, about 113 twips lie inside the border, so the result is 0.
TEST(SheetMarginsTest, MarginsBecomeTwipsFromThePrintableArea) {
    struct Row {
        const char* why;
        Options options;
        SheetBorder border;
        Twips expected;
    };
    // Left at its defaults, the border takes nothing off, so the rows using it show the unit
    // conversion alone.
    const SheetBorder none;
    // The Generic PDF queue's A4 border: 18 points at the sides, 36 at the top and bottom.
    const SheetBorder queue{360, 360, 720, 720};
    // Millimetres show the rounding going both ways: 1 mm is 56.7 twips and gives 57, 2 mm is
    // 113.4 and gives 113.
    const std::vector<Row> rows = {
        {"none given: 2 cm (1134 twips) on every side", Options{}, none, {1134, 1134, 1134, 1134}},
        {"none given, in inches: still 2 cm",
         WithMargins(kInches, {}, {}, {}, {}),
         none,
         {1134, 1134, 1134, 1134}},
        {"one given in inches, the others 2 cm",
         WithMargins(kInches, 1, {}, {}, {}),
         none,
         {1440, 1134, 1134, 1134}},
        {"0 is a margin", WithMargins(kCentimetres, 0, 0, 0, 0), none, {0, 0, 0, 0}},
        {"millimetres at 56.7 twips, rounded to whole twips",
         WithMargins(kMillimetres, 1, 2, 25.4f, 10),
         none,
         {57, 113, 1440, 567}},
        {"characters: 120 twips across, 240 down",
         WithMargins(kCharacters, 2, 3, 1, 2),
         none,
         {240, 360, 240, 480}},
        {"the border comes off each side",
         WithMargins(kCentimetres, 2, 2, 3, 2),
         queue,
         {774, 774, 981, 414}},
        {"the default less the border", Options{}, queue, {774, 774, 414, 414}},
        {"a margin inside the border prints from it",
         WithMargins(kCentimetres, 0.2f, 0, 2, 2),
         queue,
         {0, 0, 414, 414}},
        {"points, the border exactly", WithMargins(kPoints, 18, 18, 36, 36), queue, {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const PrintableMargins placed = InsidePrintableArea(row.options, row.border);
        // The unit has to change along with the numbers: 1134 still marked as centimetres would be
        // read as a huge margin.
        EXPECT_EQ(kTwips, placed.options.unit);
        // No row expects -1, so a side left empty fails here instead of passing for a margin of 0.
        EXPECT_EQ(row.expected.left, placed.options.left.value_or(-1));
        EXPECT_EQ(row.expected.right, placed.options.right.value_or(-1));
        EXPECT_EQ(row.expected.top, placed.options.top.value_or(-1));
        EXPECT_EQ(row.expected.bottom, placed.options.bottom.value_or(-1));
    }
}

TEST(SheetMarginsTest, AMarginInsideTheBorderIsNamedWithItsUnit) {
    struct Row {
        const char* why;
        Options options;
        SheetBorder border;
        std::vector<std::string> warnings;  // on a printer named "Office"
    };
    const SheetBorder queue{360, 360, 720, 720};
    // In the row in characters only the top is inside: 3 across are 360 twips and 3 down are 720,
    // both equal to their borders, while 2 down are 480.
    const std::vector<Row> rows = {
        {"margins outside the border: nothing to say",
         WithMargins(kCentimetres, 2, 2, 3, 2),
         queue,
         {}},
        {"a border of 12 points (0.42 cm) and a left margin of 0.2 cm",
         WithMargins(kCentimetres, 0.2f, {}, {}, {}),
         {240, 0, 0, 0},
         {"the left margin (0.2 cm) is inside the unprintable border of printer \"Office\" "
          "(0.42 cm): printing from 0.42 cm"}},
        {"every side inside, in points, in order",
         WithMargins(kPoints, 10, 0, 35.5f, 0),
         queue,
         {"the left margin (10 pt) is inside the unprintable border of printer \"Office\" (18 pt): "
          "printing from 18 pt",
          "the right margin (0 pt) is inside the unprintable border of printer \"Office\" (18 pt): "
          "printing from 18 pt",
          "the top margin (35.5 pt) is inside the unprintable border of printer \"Office\" (36 "
          "pt): printing from 36 pt",
          "the bottom margin (0 pt) is inside the unprintable border of printer \"Office\" (36 "
          "pt): printing from 36 pt"}},
        {"characters down are 240 twips: a border of 720 is 3",
         WithMargins(kCharacters, 3, 3, 2, 3),
         queue,
         {"the top margin (2 characters) is inside the unprintable border of printer \"Office\" "
          "(3 characters): printing from 3 characters"}},
        {"a margin equal to the border is not inside it",
         WithMargins(kInches, 0.25f, 0.25f, 0.5f, 0.5f),
         queue,
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const PrintableMargins placed = InsidePrintableArea(row.options, row.border);
        std::vector<std::string> warnings;
        for (const RaisedMargin& raised : placed.raised)
            warnings.push_back(RaisedMarginWarning(raised, "Office"));
        // Comparing whole vectors checks the number of warnings and their order (left, right, top,
        // bottom) as well as their wording.
        EXPECT_EQ(row.warnings, warnings);
    }
}

// 4,000,000 cm at 567 twips each come to 2,268,000,000 twips, more than a signed 32-bit integer
// holds. The conversion must report this rather than hand on a wrong number.
TEST(SheetMarginsTest, AMarginTooLargeForItsUnitFails) {
    try {
        InsidePrintableArea(WithMargins(kCentimetres, 4000000, {}, {}, {}), SheetBorder{});
        // Reached only if nothing was thrown; an exception of another type passes the handler
        // below and fails the test too.
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(std::string("--margins: a margin is too large for its unit"), failure.what());
    }
}

}  // namespace
}  // namespace impaginatore::cli
