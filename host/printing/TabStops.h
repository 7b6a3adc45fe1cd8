#pragma once

// Tab stops of the host's text: a tab advances to the next multiple of TabSize() space widths
// (in the font being measured or drawn) counted from the start of the string, as `expand` does;
// a tab that starts exactly on a stop advances to the one after it. The text between tabs is
// measured and drawn as any other text. Every surface of the host (the printers, the picture
// boxes and the stand-ins they measure for) follows this one setting, so a line measures as
// wide as it prints and the engine's wrap stays exact.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace impaginatore::host {

inline constexpr int kDefaultTabSize = 8;  // space widths between stops

// Sets the distance between stops, in space widths, for the whole program. Raises
// HostError(InvalidArgument) for less than 1.
void SetTabSize(int spaces);
int TabSize();

// The first stop after `x`, for stops every `stop` units from 0; `x` itself when stops have no
// width (a font whose space is empty).
inline int64_t NextTabStop(int64_t x, int64_t stop) {
    if (stop <= 0)
        return x;
    const int64_t stops = x >= 0 ? x / stop : -((-x + stop - 1) / stop);  // floor(x / stop)
    return (stops + 1) * stop;
}

// Index of the first tab in `text` at or after `from`, or npos: text.find(U'\t', from), but
// looking at 16 characters at a time without a branch for each, which the compiler turns into
// vector compares. Texts are searched for tabs at every line, and most have none.
inline size_t FindTab(std::u32string_view text, size_t from = 0) {
    constexpr size_t kBlock = 16;
    size_t at = from;
    for (; at + kBlock <= text.size(); at += kBlock) {
        bool tab = false;
        for (size_t k = 0; k < kBlock; ++k)
            tab |= text[at + k] == U'\t';
        if (tab)
            break;
    }
    for (; at < text.size(); ++at) {
        if (text[at] == U'\t')
            return at;
    }
    return std::u32string_view::npos;
}

}  // namespace impaginatore::host
