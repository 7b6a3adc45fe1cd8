#include "cli/InputText.h"

#include <algorithm>
#include <optional>

namespace impaginatore::cli {

namespace {

// Builds the engine's text one character at a time: a CR goes before each LF that does not
// follow one, and a byte order mark as the first character is dropped.
class TextBuilder {
  public:
    explicit TextBuilder(InputText& input) : input_(input) {}

    void Add(char32_t c) {
        if (first_) {
            first_ = false;
            if (c == U'\uFEFF')
                return;
        }
        if (c == U'\n' && previous_ != U'\r') {
            input_.addedCarriageReturns.push_back(input_.text.size());
            input_.text.push_back(U'\r');
        }
        input_.text.push_back(c);
        previous_ = c;
    }

  private:
    InputText& input_;
    bool first_ = true;
    char32_t previous_ = 0;
};

// How many characters the engine's text of `bytes` will hold at most: one per byte that does not
// continue a UTF-8 sequence (one per byte in Windows-1252), and a CR for each LF that does not
// follow one. Reserved up front, so the text is made once, without copies, for a file of any size.
size_t Capacity(std::string_view bytes, bool utf8) {
    size_t count = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (!utf8 || (byte & 0xC0) != 0x80)
            ++count;
        if (byte == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            ++count;
    }
    return count;
}

// Adds the characters of `bytes` to `text` if they are well-formed UTF-8: no overlong forms, no
// surrogates, nothing above U+10FFFF, no sequence cut short. False, with a partial text, if not.
bool DecodeUtf8(std::string_view bytes, TextBuilder& text) {
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        size_t length = 0;
        char32_t c = 0;
        char32_t lowest = 0;  // the smallest value that needs this many bytes
        if (lead < 0x80) {
            text.Add(lead);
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
        text.Add(c);
        i += length;
    }
    return true;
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
    input.text.reserve(Capacity(bytes, true));
    {
        TextBuilder text(input);
        if (DecodeUtf8(bytes, text))
            return input;
    }
    input.encoding = Encoding::Windows1252;
    input.text.clear();
    input.addedCarriageReturns.clear();
    input.text.reserve(Capacity(bytes, false));
    TextBuilder text(input);
    for (char byte : bytes)
        text.Add(Windows1252(static_cast<unsigned char>(byte)));
    return input;
}

size_t InputText::InputCharacters(size_t count) const {
    const auto added =
        std::lower_bound(addedCarriageReturns.begin(), addedCarriageReturns.end(), count);
    return count - static_cast<size_t>(added - addedCarriageReturns.begin());
}

}  // namespace impaginatore::cli
