#pragma once

#include <cmath>
#include <cstdint>

namespace impaginatore::host::pdf {

// std::round of `value` (halves away from zero) as an integer, for a finite value of magnitude
// below 2^63. Inline, where std::round is a call into libm on processors without SSE4.1: the
// page content rounds every glyph adjustment.
inline int64_t RoundHalfAway(double value) {
    const auto whole = static_cast<int64_t>(value);  // towards zero
    // Exact: a double's fraction needs no more bits than the double (above 2^52 it is zero).
    const double rest = value - static_cast<double>(whole);
    return whole + (rest >= 0.5) - (rest <= -0.5);
}

// RoundHalfAway of a quotient, from `near`: the same quotient made another way, with as many
// roundings (a product by a reciprocal instead of a division), so that the two differ by less
// than 2^-51 of their value. Gives
// true and the quotient's rounding when no half lies close enough to `near` for those last
// bits to cross it; false when one does, or when `near` is 10^12 or more, or not a number: the
// quotient itself is then needed. The page content thus rounds most adjustments without the
// division, which its pen would otherwise wait for.
inline bool RoundHalfAwayNear(double near, int64_t& rounded) {
    const double magnitude = std::abs(near);
    if (!(magnitude < 1e12))
        return false;
    const auto whole = static_cast<int64_t>(near);
    const double rest = near - static_cast<double>(whole);
    // 2^-50 of the value: twice what the two ways may differ by.
    if (!(std::abs(std::abs(rest) - 0.5) > magnitude * 0x1p-50))
        return false;
    rounded = whole + (rest >= 0.5) - (rest <= -0.5);
    return true;
}

}  // namespace impaginatore::host::pdf
