#include "cli/InputText.h"

#include <algorithm>
#include <optional>

#include "surface/SystemCodePage.h"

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

}  // namespace

InputText DecodeInput(std::string_view bytes) {
    InputText input;
    input.text.reserve(Capacity(bytes, true));
    {
        TextBuilder text(input);
        if (DecodeUtf8(bytes, [&text](char32_t c) { text.Add(c); }))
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
