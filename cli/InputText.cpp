#include "cli/InputText.h"

#include <algorithm>
#include <optional>

namespace impaginatore::cli {

namespace {

// The characters of `bytes` if they are well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no sequence cut short.
std::optional<std::u32string> DecodeUtf8(std::string_view bytes) {
    std::u32string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        size_t length = 0;
        char32_t c = 0;
        char32_t lowest = 0;  // the smallest value that needs this many bytes
        if (lead < 0x80) {
            text.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, c = lead & 0x1F, lowest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, c = lead & 0x0F, lowest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, c = lead & 0x07, lowest = 0x10000;
        } else {
            return std::nullopt;  // a continuation byte or 0xF8..0xFF where a character starts
        }
        if (bytes.size() - i < length)
            return std::nullopt;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return std::nullopt;
        text.push_back(c);
        i += length;
    }
    return text;
}

}  // namespace

char32_t Windows1252(unsigned char byte) {
    // 0x80 to 0x9F; 0 marks the five bytes the code page leaves undefined.
    static constexpr char32_t kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (byte >= 0x80 && byte < 0xA0 && kHigh[byte - 0x80] != 0)
        return kHigh[byte - 0x80];
    return byte;  // ASCII, the undefined five, and Latin-1 from 0xA0 on
}

InputText DecodeInput(std::string_view bytes) {
    InputText input;
    std::u32string decoded;
    if (std::optional<std::u32string> utf8 = DecodeUtf8(bytes)) {
        decoded = std::move(*utf8);
        if (!decoded.empty() && decoded.front() == U'\uFEFF')
            decoded.erase(0, 1);
    } else {
        input.encoding = Encoding::Windows1252;
        decoded.reserve(bytes.size());
        for (char byte : bytes)
            decoded.push_back(Windows1252(static_cast<unsigned char>(byte)));
    }

    input.text.reserve(decoded.size() + decoded.size() / 16);
    for (size_t i = 0; i < decoded.size(); ++i) {
        const char32_t c = decoded[i];
        if (c == U'\n' && (i == 0 || decoded[i - 1] != U'\r')) {
            input.addedCarriageReturns.push_back(input.text.size());
            input.text.push_back(U'\r');
        }
        input.text.push_back(c);
    }
    return input;
}

size_t InputText::InputCharacters(size_t count) const {
    const auto added =
        std::lower_bound(addedCarriageReturns.begin(), addedCarriageReturns.end(), count);
    return count - static_cast<size_t>(added - addedCarriageReturns.begin());
}

}  // namespace impaginatore::cli
