#pragma once

// The system's 8-bit text: UTF-8 where it is well formed, and Windows-1252 otherwise, where every
// byte is a character, so reading a file never loses one. Shared by every reader of text files.

#include <cstddef>
#include <string_view>

namespace impaginatore {

// The character Windows-1252 gives `byte`. The five bytes that code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their value as a C1 control, as the system maps them.
char32_t Windows1252(unsigned char byte);

// Hands each character of `bytes` to `add` while they are well-formed UTF-8: no overlong forms,
// no surrogates, nothing above U+10FFFF, no sequence cut short. False at the first fault, after
// the characters before it were handed over.
template <typename AddCharacter>
bool DecodeUtf8(std::string_view bytes, AddCharacter&& add) {
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        size_t length = 0;
        char32_t c = 0;
        char32_t lowest = 0;  // the smallest value that needs this many bytes
        if (lead < 0x80) {
            add(char32_t{lead});
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, c = lead & 0x1F, lowest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, c = lead & 0x0F, lowest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, c = lead & 0x07, lowest = 0x10000;
        } else {
            return false;  // a continuation byte or 0xF8..0xFF where a character starts
        }
        if (bytes.size() - i < length)
            return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3F);
        }
        if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        add(c);
        i += length;
    }
    return true;
}

}  // namespace impaginatore
