#include "engine/WholeNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace impaginatore {
namespace {

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    struct Row {
        double value;
        double expected;
        const char* why;
    };
    const Row rows[] = {
        {60.5, 60, "half below an even number rounds down"},
        {61.5, 62, "half below an odd number rounds up"},
        {-2.5, -2, "negative halves go to the even neighbour too"},
        {-3.5, -4, "negative halves go to the even neighbour too"},
        {113.4, 113, "not a half: plain nearest"},
        {0.5, 0, "the smallest half rounds to zero"},
        {7.5, 8, "characters margin 0.0625 x 120"},
        {2.49999, 2, "just below a half"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(row.expected, RoundHalfEven(row.value)) << row.value;
    }
}

TEST(RoundToInteger, RaisesOverflowWhenTheValueDoesNotFit) {
    const double bad[] = {2147483647.5 + 1, -2147483649.0, std::nan(""),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    for (double value : bad) {
        try {
            RoundToInt32(value);
            ADD_FAILURE() << value << " should not fit";
        } catch (const HostError& e) {
            EXPECT_EQ(ErrorCode::Overflow, e.Code());
        }
    }
    EXPECT_EQ(2147483647, RoundToInt32(2147483647.4));
    EXPECT_EQ(-32768, RoundToInt16(-32768.4));
    EXPECT_THROW(RoundToInt16(32767.5), HostError);  // rounds to 32768 (even)
    EXPECT_EQ(32766, RoundToInt16(32766.5));
}

TEST(WholeDivide, RoundsBothOperandsThenTruncatesTowardZero) {
    EXPECT_EQ(8, WholeDivide(500.5, 60.4));  // 500 / 60
    EXPECT_EQ(2, WholeDivide(70.5, 23.5));   // 70 / 24, not 3
    EXPECT_EQ(-150, WholeDivide(-301, 2));   // toward zero, not -151
    EXPECT_EQ(351, WholeDivide(701.5, 2));   // 702 / 2
    try {
        WholeDivide(10, 0.4);  // the divisor rounds to 0
        ADD_FAILURE() << "dividing by a divisor that rounds to zero must fail";
    } catch (const HostError& e) {
        EXPECT_EQ(ErrorCode::DivisionByZero, e.Code());
    }
}

}  // namespace
}  // namespace impaginatore
