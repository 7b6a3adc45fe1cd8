// The size impagina prints a picture at: its own or the one asked for, scaled down to the text
// box keeping its proportions.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "cli/core/PictureSize.h"

namespace impaginatore::cli {
namespace {

// Runs a table of pictures through FitPicture against one fixed room and compares the returned
// width, height and shrunk flag with the row's own. A row gives the natural size and, where one is
// asked for, a width, a height or both. The asked size is worked out first and the fit to the room
// comes after it.
TEST(PictureSizeTest, APictureIsScaledDownToTheTextBoxKeepingItsProportions) {
    // The room is an A4 text box with 2 cm margins, in HIMETRIC: 17 x 25.7 cm.
    constexpr double kRoomWidth = 17000, kRoomHeight = 25700;
    struct Row {
        const char* why;
        double naturalWidth, naturalHeight;
        // Empty means not asked for; with one side set, the other follows the natural proportions.
        std::optional<double> width, height;
        double expectedWidth, expectedHeight;
        bool shrunk;
    };
    // A picture that fits can still shrink: 2000 x 1000 with width 34000 becomes 34000 x 17000,
    // then halves to 17000 x 8500.
    const std::vector<Row> rows = {
        {"smaller than the room: its own size", 5000, 3000, {}, {}, 5000, 3000, false},
        {"2100 x 1000 pixels at 300 dpi, too wide",
         17780,
         8467,
         {},
         {},
         17000,
         8467 * 17000 / 17780.0,
         true},
        {"30 cm tall, too tall", 10000, 30000, {}, {}, 10000 * 25700 / 30000.0, 25700, true},
        {"too wide and too tall: the tighter side decides",
         34000,
         51400,
         {},
         {},
         17000,
         25700,
         true},
        {"exactly the room", 17000, 25700, {}, {}, 17000, 25700, false},
        {"a width asked for: the height follows", 2000, 1000, 5000, {}, 5000, 2500, false},
        {"a height asked for: the width follows", 2000, 1000, {}, 4000, 8000, 4000, false},
        {"both asked for: exactly that size", 2000, 1000, 3000, 9000, 3000, 9000, false},
        {"a width larger than the room is scaled down", 2000, 1000, 34000, {}, 17000, 8500, true},
        {"both too large keep the proportions asked for", 2000, 1000, 34000, 51400, 17000, 25700,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const PictureFit fit = FitPicture(row.naturalWidth, row.naturalHeight, row.width,
                                          row.height, kRoomWidth, kRoomHeight);
        EXPECT_NEAR(row.expectedWidth, fit.width, 0.01);
        EXPECT_NEAR(row.expectedHeight, fit.height, 0.01);
        EXPECT_EQ(row.shrunk, fit.shrunk);
        // The slack covers rounding in the scaling, yet is far tighter than the 0.01 above, which
        // would let a picture overhang the room slightly.
        EXPECT_LE(fit.width, kRoomWidth + 1e-6);
        EXPECT_LE(fit.height, kRoomHeight + 1e-6);
    }
}

}  // namespace
}  // namespace impaginatore::cli
