#pragma once

// Text in an encoding the user names, decoded by the C library's iconv: any encoding iconv
// knows (its `iconv -l` list).

#include <iconv.h>

#include <string>
#include <string_view>

#include "cli/core/CharacterDecoder.h"

namespace impaginatore::cli {

// Whether iconv can decode `name` (it can open a conversion from it).
bool IconvKnows(const std::string& name);

// The one-line message for a name iconv does not know.
std::string UnknownEncoding(const std::string& name);

// Bytes iconv cannot decode give U+FFFD each, and decoding goes on at the next byte; a sequence
// that a piece cuts is carried to the next piece, and one cut by the end gives U+FFFD.
class IconvDecoder final : public CharacterDecoder {
  public:
    // Raises Failure when iconv does not know `name`.
    explicit IconvDecoder(const std::string& name);
    ~IconvDecoder() override;
    IconvDecoder(const IconvDecoder&) = delete;
    IconvDecoder& operator=(const IconvDecoder&) = delete;

    void Decode(std::string_view bytes, std::u32string& text) override;
    void Finish(std::u32string& text) override;

  private:
    // Converts `bytes` as far as iconv can; gives how many bytes it left at the end, an
    // unfinished sequence.
    size_t Convert(std::string_view bytes, std::u32string& text);

    iconv_t conversion_;
    std::string carry_;  // an unfinished sequence from the end of the last piece
};

}  // namespace impaginatore::cli
