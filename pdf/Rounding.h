#pragma once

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

}  // namespace impaginatore::host::pdf
