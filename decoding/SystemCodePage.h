#pragma once

// The system's 8-bit text: UTF-8 where it is well formed, and Windows-1252 otherwise, where every
// byte is a character, so reading a file never loses one. Shared by every reader of text files.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace impaginatore {

// The character Windows-1252 gives `byte`. The five bytes that code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their value as a C1 control, as the system maps them.
char32_t Windows1252(unsigned char byte);

// How many bytes at the start of `bytes` are ASCII (below 0x80), the same characters in either
// encoding. Looks at sixteen bytes at a time (SSE2, which every x86-64 processor has), else
// eight: most text is nothing else.
inline size_t AsciiPrefix(std::string_view bytes) {
    const char* data = bytes.data();
    const size_t size = bytes.size();
    size_t i = 0;
#if defined(__SSE2__)
    for (; size - i >= 16; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        if (const int high = _mm_movemask_epi8(block))
            return i + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(high)));
    }
#endif
    constexpr uint64_t kHighBits = 0x8080808080808080;
    for (; size - i >= 8; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        if (const uint64_t high = word & kHighBits) {
            // In memory order the lowest byte comes first on a little-endian processor.
            if constexpr (std::endian::native == std::endian::little)
                return i + static_cast<size_t>(std::countr_zero(high)) / 8;
            break;
        }
    }
    while (i < size && static_cast<unsigned char>(data[i]) < 0x80)
        ++i;
    return i;
}

// Decodes the UTF-8 sequence that starts `bytes` with a byte of 0x80 or more into `c`, and
// gives its length, or 0 when it is not well formed: no overlong forms, no surrogates, nothing
// above U+10FFFF, no sequence cut short.
inline size_t DecodeUtf8Sequence(std::string_view bytes, char32_t& c) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    size_t length = 0;
    char32_t lowest = 0;  // the smallest value that needs this many bytes
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, lowest = 0x10000;
    } else {
        return 0;  // a continuation byte or 0xF8..0xFF where a character starts
    }
    if (bytes.size() < length)
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (next & 0x3F);
    }
    if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

// Whether all of `bytes` is well-formed UTF-8 (see DecodeUtf8Sequence).
inline bool IsUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        i += AsciiPrefix(bytes.substr(i));
        if (i == bytes.size())
            break;
        char32_t c;
        const size_t length = DecodeUtf8Sequence(bytes.substr(i), c);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// Hands each character of `bytes` to `add` while they are well-formed UTF-8 (see
// DecodeUtf8Sequence). False at the first fault, after the characters before it were handed over.
template <typename AddCharacter>
bool DecodeUtf8(std::string_view bytes, AddCharacter&& add) {
    for (size_t i = 0; i < bytes.size();) {
        const size_t ascii = AsciiPrefix(bytes.substr(i));
        for (size_t end = i + ascii; i < end; ++i)
            add(char32_t{static_cast<unsigned char>(bytes[i])});
        if (i == bytes.size())
            break;
        char32_t c;
        const size_t length = DecodeUtf8Sequence(bytes.substr(i), c);
        if (length == 0)
            return false;
        add(c);
        i += length;
    }
    return true;
}

}  // namespace impaginatore
