#pragma once

// Rounding and whole-number division as the engine's layout arithmetic does them: to the
// nearest integer with halves going to the even neighbour, raising the host's overflow error
// when the value (NaN and the infinities included) does not fit the target integer.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "surface/HostError.h"

namespace impaginatore {

// Nearest whole number, halves to the even neighbour: 60.5 gives 60, 61.5 gives 62. Does not
// depend on the floating-point environment's rounding mode.
inline double RoundHalfEven(double value) {
    const double nearest = std::round(value);  // halves away from zero
    if (std::fabs(value - std::trunc(value)) == 0.5)
        return 2.0 * std::round(value / 2.0);
    return nearest;
}

template <typename Int>
Int RoundToInteger(double value) {
    // The values the layout rounds lie well within 32 bits: rounded from their truncation,
    // without the C library's round and trunc (calls on this processor's baseline). The
    // truncation and the fraction left are exact whatever the rounding mode.
    if (std::fabs(value) < 0x1p31) {
        const auto whole = static_cast<int64_t>(value);
        const double fraction = value - static_cast<double>(whole);
        const bool odd = (whole & 1) != 0;
        int64_t rounded = whole;
        if (fraction > 0.5 || (fraction == 0.5 && odd))
            ++rounded;
        else if (fraction < -0.5 || (fraction == -0.5 && odd))
            --rounded;
        if (rounded >= std::numeric_limits<Int>::min() &&
            rounded <= std::numeric_limits<Int>::max()) {
            return static_cast<Int>(rounded);
        }
    }
    const double rounded = RoundHalfEven(value);
    if (!(rounded >= static_cast<double>(std::numeric_limits<Int>::min()) &&
          rounded <= static_cast<double>(std::numeric_limits<Int>::max()))) {
        throw HostError(ErrorCode::Overflow,
                        "overflow: " + std::to_string(value) + " does not fit the integer");
    }
    return static_cast<Int>(rounded);
}

inline int32_t RoundToInt32(double value) {
    return RoundToInteger<int32_t>(value);
}
inline int16_t RoundToInt16(double value) {
    return RoundToInteger<int16_t>(value);
}

// Whole-number division: both operands rounded to 32-bit integers first, the quotient
// truncated toward zero. A divisor that rounds to zero raises the host's division error.
inline int32_t WholeDivide(double dividend, double divisor) {
    const int64_t a = RoundToInt32(dividend);
    const int64_t b = RoundToInt32(divisor);
    if (b == 0)
        throw HostError(ErrorCode::DivisionByZero, "division by zero");
    return RoundToInt32(static_cast<double>(a / b));  // only INT32_MIN / -1 can overflow
}

}  // namespace impaginatore
