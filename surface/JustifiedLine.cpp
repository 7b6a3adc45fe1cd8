#include "surface/JustifiedLine.h"

namespace impaginatore {

std::u32string WidenSpaces(std::u32string_view line, const Widening& widening) {
    // Made of spaces first, so that one pass puts each other character in its place and moves
    // each space's place on by its gap.
    std::u32string widened(line.size() + widening.Added(), U' ');
    const std::size_t firstWiderGap = widening.FirstWiderGap();
    char32_t* out = widened.data();
    std::size_t gap = 0;
    for (const char32_t c : line) {
        if (c != U' ') {
            *out++ = c;
            continue;
        }
        out += 1 + widening.share + (gap >= firstWiderGap ? 1 : 0);
        ++gap;
    }
    return widened;
}

}  // namespace impaginatore
