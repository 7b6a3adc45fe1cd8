#pragma once

// Turns the bytes of an encoding into characters, a piece after another: a character whose bytes
// a piece cuts is decoded with the next piece. What cannot be decoded becomes U+FFFD, and the
// decoding goes on with the bytes after it, so that no character that follows is lost.

#include <string>
#include <string_view>

namespace impaginatore::cli {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

class CharacterDecoder {
  public:
    virtual ~CharacterDecoder() = default;

    // Appends to `text` the characters that `bytes`, after those of earlier calls, complete.
    virtual void Decode(std::string_view bytes, std::u32string& text) = 0;
    // After the last bytes: appends U+FFFD for a character left unfinished.
    virtual void Finish(std::u32string& text) = 0;
};

}  // namespace impaginatore::cli
