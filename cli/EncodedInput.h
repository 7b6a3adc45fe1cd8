#pragma once

// A file of impagina's input as it is kept for the whole run: its bytes (one a character for
// most prose), with the encoding decided once over all of them, decoded into the engine's text
// a piece at a time only when it is printed. Four bytes a character for the whole input would
// make the tool's memory grow with it; a piece at a time keeps it flat.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/InputText.h"

namespace impaginatore::cli {

class EncodedInput {
  public:
    // UTF-8 when all of `bytes` is valid UTF-8, else Windows-1252: the decision DecodeInput makes.
    explicit EncodedInput(std::string bytes);

    std::string_view Bytes() const { return bytes_; }
    Encoding TextEncoding() const { return encoding_; }

    // How many characters the input holds (a leading byte order mark is none).
    size_t Characters() const;

  private:
    std::string bytes_;
    Encoding encoding_;
};

// The encoding DecodeInput gives `bytes`.
Encoding EncodingOf(std::string_view bytes);

// Decodes bytes into the engine's text, a piece after another: the pieces joined are exactly
// DecodeInput's text, and the positions of added CRs its addedCarriageReturns, wherever the
// pieces are cut (a CR LF or a UTF-8 sequence across a cut included). Keeps a view of the bytes:
// they must outlive the decoder.
class PieceDecoder {
  public:
    // `encoding` must be EncodingOf(bytes).
    PieceDecoder(std::string_view bytes, Encoding encoding) : bytes_(bytes), encoding_(encoding) {}
    explicit PieceDecoder(const EncodedInput& input)
        : PieceDecoder(input.Bytes(), input.TextEncoding()) {}

    // Appends to `text` the characters of the next `bytes` bytes (at least one byte, and a UTF-8
    // sequence the bound cuts is taken whole); with `addedCarriageReturns`, appends there the
    // positions in the whole text of the CRs added before a lone LF. False, appending nothing,
    // when every byte was decoded.
    bool DecodeNext(size_t bytes, std::u32string& text,
                    std::vector<size_t>* addedCarriageReturns = nullptr);

    bool Done() const { return next_ == bytes_.size(); }
    // Bytes left to decode through the next LF or form feed, or to the end: more than the
    // characters before that line end, which are one byte each in either encoding.
    size_t BytesToLineEnd() const;
    size_t CharactersMade() const { return made_; }  // of the engine's text, so far

  private:
    void Add(char32_t c, std::u32string& text, std::vector<size_t>* addedCarriageReturns);
    // Adds a run of ASCII bytes (the same characters in either encoding) a line at a time.
    void AddAscii(std::string_view run, std::u32string& text,
                  std::vector<size_t>* addedCarriageReturns);

    std::string_view bytes_;
    Encoding encoding_;
    size_t next_ = 0;  // the first byte not decoded yet
    size_t made_ = 0;
    char32_t previous_ = 0;  // the last character made, 0 before the first
    bool started_ = false;   // a character was decoded (a dropped byte order mark counts)
};

// How many characters of `input` the first `count` characters of its engine's text stand for
// (InputText::InputCharacters of the whole decode), decoding a piece at a time.
size_t InputCharacters(const EncodedInput& input, size_t count);

}  // namespace impaginatore::cli
