/*
 * Checks the conversions from double to whole numbers: rounding with halves to the even neighbour,
 * the same rounding into 16-bit and 32-bit integers, and a division that rounds its operands
 * first. Fixed tables pin down the rule and its limits. RoundHalfEven then serves as the reference
 * for the integer versions over a large set of values, so its own table has to hold for that
 * comparison to mean anything. Failures are expected as a HostError carrying Overflow or
 * DivisionByZero.
 */
#include "engine/WholeNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace impaginatore {
namespace {

// std::round would not do here, as it takes halves away from zero: it gives 61 for 60.5 and -3 for
// -2.5, where 60 and -2 are expected.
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

// The range test applies to the rounded value, not the raw one. 2147483647.4 lies above the 32-bit
// maximum but rounds down to it and is accepted, while 32767.5 rounds to 32768 and no longer fits
// 16 bits. NaN and both infinities raise the same Overflow.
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

TEST(RoundToInteger, GivesTheEvenNeighbourOfHalvesAsRoundHalfEvenDoes) {
    // Every value near a half, a whole number or the integers' limits, and random values of
    // every magnitude, both signs: the integer is RoundHalfEven's.
    std::vector<double> values;
    for (const double base : {0.0, 1.0, 2.0, 7.0, 60.0, 61.0, 1440.0, 32766.0, 32767.0, 65535.0,
                              1e6, 2147483646.0, 2147483647.0}) {
        for (const double offset : {0.0, 0.25, 0.5, 0.75}) {
            const double v = base + offset;
            // nextafter gives the adjacent doubles below and above v, so a half is tried together
            // with the closest values that are not halves and must round plainly.
            for (const double near : {v, std::nextafter(v, 0.0), std::nextafter(v, 1e300)}) {
                values.push_back(near);
                values.push_back(-near);
            }
        }
    }
    std::mt19937_64 random(5);
    for (int k = 0; k < 200000; ++k) {
        // The exponent runs from -2 to 31, so magnitudes go from 0.25 to 2^31. That spreads the
        // values over small and large sizes; one uniform range up to 2^31 would hardly ever
        // produce a small one.
        const double magnitude = std::ldexp(1.0, static_cast<int>(random() % 34) - 2);
        const double v = std::uniform_real_distribution<double>(-magnitude, magnitude)(random);
        values.push_back(v);
        values.push_back(std::round(v * 2) / 2);  // a half or a whole number
    }
    // The second argument only supplies the integer type; its value is unused. An empty result
    // stands for a value that doesn't fit.
    const auto reference = [](double v, auto type) -> std::optional<int64_t> {
        using Int = decltype(type);
        const double r = RoundHalfEven(v);
        if (!(r >= std::numeric_limits<Int>::min() && r <= std::numeric_limits<Int>::max()))
            return std::nullopt;
        return static_cast<int64_t>(r);
    };
    for (const double v : values) {
        for (const bool narrow : {false, true}) {
            const std::optional<int64_t> expected =
                narrow ? reference(v, int16_t{}) : reference(v, int32_t{});
            // got stays empty when the conversion throws, so one comparison catches a wrong
            // number, a missing overflow and an overflow raised for a value that fits.
            std::optional<int64_t> got;
            try {
                got = narrow ? RoundToInt16(v) : RoundToInt32(v);
            } catch (const HostError& e) {
                EXPECT_EQ(ErrorCode::Overflow, e.Code());
            }
            ASSERT_EQ(expected, got) << std::hexfloat << v << (narrow ? " to 16 bits" : "");
        }
    }
}

// Two rows tell rounding first from dividing first: 70.5 / 23.5 is exactly 3, but 70 / 24
// truncates to 2, and 701.5 / 2 would truncate to 350, while 702 / 2 gives 351.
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
