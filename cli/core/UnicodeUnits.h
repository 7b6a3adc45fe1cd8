#pragma once

// Text in UTF-16 or UTF-32, either byte order, as a file with a byte order mark declares it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cli/core/CharacterDecoder.h"

namespace impaginatore::cli {

enum class UnicodeForm { Utf8, Utf16Le, Utf16Be, Utf32Le, Utf32Be };

// The encoding the byte order mark at the start of `bytes` declares, nothing when they start with
// none. The UTF-32LE mark begins with the UTF-16LE one, so it is looked for first: FF FE 00 00
// is UTF-32LE even though it could be UTF-16LE starting with U+0000.
std::optional<UnicodeForm> ByteOrderMark(std::string_view bytes);

// UTF-16 or UTF-32 code units. A surrogate that is not one of a pair, a UTF-32 value that is a
// surrogate or above U+10FFFF, and a unit cut short by the end give U+FFFD each; the unit after a
// lone high surrogate is decoded for itself.
class UnicodeUnits final : public CharacterDecoder {
  public:
    // `form` is one of the UTF-16 or UTF-32 forms.
    explicit UnicodeUnits(UnicodeForm form);

    void Decode(std::string_view bytes, std::u32string& text) override;
    void Finish(std::u32string& text) override;

  private:
    void Unit(char32_t unit, std::u32string& text);

    size_t unitBytes_;
    bool bigEndian_;
    unsigned char carry_[4] = {};  // the start of a unit that the last piece cut off
    size_t carried_ = 0;
    char32_t highSurrogate_ = 0;  // a high surrogate waiting for its low one, 0 for none
};

}  // namespace impaginatore::cli
