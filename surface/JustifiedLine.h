#pragma once

// How justification widens a line: the spaces it adds after the line's own spaces.

#include <cstddef>
#include <string>
#include <string_view>

namespace impaginatore {

// `share` spaces added after each of a line's `spaceCount` spaces (above 0), and one more after
// each of the rightmost `remainder` of them (0 <= remainder < spaceCount). Every U+0020 of the
// line is one of its spaces, runs of them included.
struct Widening {
    std::size_t spaceCount = 1;
    std::size_t share = 0;
    std::size_t remainder = 0;

    // The spaces counted from the left (from 0) from which each gap takes one more.
    std::size_t FirstWiderGap() const { return spaceCount - remainder; }
    std::size_t Added() const { return share * spaceCount + remainder; }
};

// `line` with the spaces of `widening` added.
std::u32string WidenSpaces(std::u32string_view line, const Widening& widening);

}  // namespace impaginatore
