#pragma once

// Tab stops of the host's text: a tab advances to the next multiple of TabSize() space widths
// (in the font being measured or drawn) counted from the start of the string, as `expand` does;
// a tab that starts exactly on a stop advances to the one after it. The text between tabs is
// measured and drawn as any other text. Every surface of the host (the printers, the picture
// boxes and the stand-ins they measure for) follows this one setting, so a line measures as
// wide as it prints and the engine's wrap stays exact.

#include <cstddef>
#include <cstdint>
#include <cwchar>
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

// Index of the first tab in `text` at or after `from`, or npos: text.find(U'\t', from), by the
// C library's vectorised wide-character search (its characters are 32 bits here, as the
// text's are). Texts are searched for tabs at every line, and most have none.
static_assert(sizeof(wchar_t) == sizeof(char32_t));
inline size_t FindTab(std::u32string_view text, size_t from = 0) {
    if (from >= text.size())
        return std::u32string_view::npos;
    const auto* begin = reinterpret_cast<const wchar_t*>(text.data());
    const wchar_t* found = std::wmemchr(begin + from, L'\t', text.size() - from);
    return found == nullptr ? std::u32string_view::npos : static_cast<size_t>(found - begin);
}

}  // namespace impaginatore::host
