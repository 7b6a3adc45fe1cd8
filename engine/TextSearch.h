#pragma once

// Searches that the engine's text flow and the tool's page reader make over every character of
// a text: for a character (a form feed), and for paragraph ends (CR LF).

#include <cstddef>
#include <cwchar>
#include <string_view>

namespace impaginatore {

// The C library's wide-character search is vectorised; its characters are 32 bits here, as
// the text's are, and it compares them as they are.
static_assert(sizeof(wchar_t) == sizeof(char32_t));

// Index of the first `c` of `text` at or after `from`, or npos: what text.find(c, from) gives.
inline std::size_t FindCharacter(std::u32string_view text, char32_t c, std::size_t from = 0) {
    if (from >= text.size())
        return std::u32string_view::npos;
    const auto* begin = reinterpret_cast<const wchar_t*>(text.data());
    const wchar_t* found =
        std::wmemchr(begin + from, static_cast<wchar_t>(c), text.size() - from);
    return found == nullptr ? std::u32string_view::npos
                            : static_cast<std::size_t>(found - begin);
}

// Index of the first CR LF of `text` at or after `from`, or npos: what text.find(U"\r\n", from)
// gives.
inline std::size_t FindParagraphEnd(std::u32string_view text, std::size_t from = 0) {
    for (std::size_t at = FindCharacter(text, U'\r', from); at != std::u32string_view::npos;
         at = FindCharacter(text, U'\r', at + 1)) {
        if (at + 1 < text.size() && text[at + 1] == U'\n')
            return at;
    }
    return std::u32string_view::npos;
}

}  // namespace impaginatore
