#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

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
// bits to cross it; false when one does, or when `near` is 2^31 or more, or not a number: the
// quotient itself is then needed. The page content thus rounds most adjustments without the
// division, which its pen would otherwise wait for.
inline bool RoundHalfAwayNear(double near, int64_t& rounded) {
    const double magnitude = std::abs(near);
    if (!(magnitude < 0x1p31))
        return false;
    // Added to 1.5 * 2^52 the value lands where a double's last place is 1, so the addition
    // rounds it to the nearest whole number, which the low 32 bits of the sum's representation
    // hold in two's complement: the page's pen waits for one addition, not for a conversion to
    // an integer and back. The whole number and the rest are exact.
    static_assert(FLT_EVAL_METHOD == 0, "the sum must be rounded to a double, not held wider");
    const double shifted = near + 0x1.8p52;
    const double rest = near - (shifted - 0x1.8p52);
    // 2^-50 of the value: twice what the two ways may differ by. Away from a half the nearest
    // whole number is also the rounding away from zero.
    if (!(0.5 - std::abs(rest) > magnitude * 0x1p-50))
        return false;
    uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    rounded = static_cast<int32_t>(static_cast<uint32_t>(bits));
    return true;
}

}  // namespace impaginatore::host::pdf
