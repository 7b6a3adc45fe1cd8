/*
 * Turns generated UTF-8 prose into the engine's UTF-32 in one pass, decoding each character and
 * widening each LF to CR LF.
 */
#pragma once

#include <string>
#include <string_view>

#include "bench/ItalianProse.h"

namespace impaginatore::bench {

// Generated prose as the engine takes it: UTF-32, paragraphs separated by CR LF.
inline std::u32string EngineText(std::size_t bytes, ProseShape shape) {
    const std::string utf8 = MakeProse(bytes, shape);
    std::u32string text;
    // There are never more characters than bytes; the extra thirty-second leaves room for the
    // added CRs.
    text.reserve(utf8.size() + utf8.size() / 32);
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        char32_t c = lead;
        std::size_t length = 1;
        if (lead >= 0xE0) {
            c = lead & 0x0F, length = 3;
        } else if (lead >= 0xC0) {
            c = lead & 0x1F, length = 2;
        }
        // Each continuation byte adds six bits: è is C3 A8, giving 3, then 3 * 64 + 0x28 = 0xE8.
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        if (c == U'\n')
            text += U"\r\n";
        else
            text += c;
    }
    return text;
}

}  // namespace impaginatore::bench
