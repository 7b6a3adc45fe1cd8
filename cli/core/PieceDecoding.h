#pragma once

// A file of impagina's input as the tool reads it: its bytes, read from where they are kept (the
// file itself, a temporary copy of a stream, or memory) a piece at a time, with the encoding
// decided once over all of them, and decoded into the engine's text only when it is printed. The
// input is never held whole: four bytes a character, or even one, would make the tool's memory
// grow with it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/core/CharacterDecoder.h"
#include "cli/core/Overstrikes.h"
#include "cli/core/WholeDecoding.h"

namespace impaginatore::cli {

// Where an input's bytes are read from, by offset, a pass after another from the first byte.
class ByteSource {
  public:
    virtual ~ByteSource() = default;

    // Copies up to `size` bytes from `offset` into `buffer` and gives how many: 0 only at the
    // end. Raises Failure, naming the input, when they cannot be read.
    virtual size_t ReadAt(uint64_t offset, char* buffer, size_t size) = 0;
    // All the bytes, when they are in memory.
    virtual std::optional<std::string_view> Whole() const { return std::nullopt; }
    // Whether the bytes can be read once only (a stream that is not kept): from the start, in
    // order.
    virtual bool Once() const { return false; }
};

// Bytes held in memory.
class BytesInMemory final : public ByteSource {
  public:
    explicit BytesInMemory(std::string bytes) : bytes_(std::move(bytes)) {}
    size_t ReadAt(uint64_t offset, char* buffer, size_t size) override;
    std::optional<std::string_view> Whole() const override { return bytes_; }

  private:
    std::string bytes_;
};

// Decides the encoding of bytes that come in pieces, as EncodingOf decides it for all of them
// together, and counts their characters as 8-bit text unless told not to (an input that can be
// read again counts them by decoding: EncodedInput::Characters).
class EncodingScan {
  public:
    explicit EncodingScan(bool countCharacters = true) : counting_(countCharacters) {}

    void Add(std::string_view bytes);
    // The encoding of all the bytes added: the one their byte order mark declares, else UTF-8
    // when they are valid UTF-8 (a sequence left unfinished at their end is not), else
    // Windows-1252.
    Encoding Result() const;
    // The encoding of the bytes so far, the next ones taken to finish a sequence cut off.
    Encoding SoFar() const;
    // Characters of the bytes added, as UTF-8 or Windows-1252 (the encoding Result() gives them
    // when they have no byte order mark but UTF-8's), before overstrikes are collapsed; 0 when
    // the scan does not count them.
    size_t Characters() const;
    uint64_t Bytes() const { return bytes_; }

  private:
    bool counting_;
    bool valid_ = true;
    std::string carry_;  // the start of a UTF-8 sequence that the last piece cut off
    std::string first_;  // the first four bytes, for a byte order mark
    uint64_t bytes_ = 0;
    uint64_t starts_ = 0;  // bytes that do not continue a UTF-8 sequence
};

class EncodedInput {
  public:
    // Bytes in memory, in the encoding DecodeInput gives them (EncodingOf); with
    // `encodingName`, in that encoding, by iconv.
    explicit EncodedInput(std::string bytes, std::string encodingName = {});
    // Bytes read from `source`, whose encoding the first reading found (Encoding::Named with
    // the name of the encoding the user gave), and the characters it counted (Characters).
    EncodedInput(std::shared_ptr<ByteSource> source, Encoding encoding, size_t characters,
                 std::string encodingName = {})
        : source_(std::move(source)),
          encoding_(encoding),
          encodingName_(std::move(encodingName)),
          readAheadCharacters_(characters) {}

    ByteSource& Source() const { return *source_; }
    Encoding TextEncoding() const { return encoding_; }
    const std::string& EncodingName() const { return encodingName_; }  // for Encoding::Named
    // Whether the input can be read a second time.
    bool Rereadable() const { return !source_->Once(); }

    // How many characters the input holds: those of the engine's text but the CRs added before
    // lone LFs (a byte order mark is none, an overstrike one). Decoded through once for it, on
    // the first call; for an input read once, which cannot be, the count its first reading gave
    // as 8-bit text.
    size_t Characters() const;

  private:
    std::shared_ptr<ByteSource> source_;
    Encoding encoding_;
    std::string encodingName_;
    size_t readAheadCharacters_;
    mutable std::optional<size_t> characters_;
};

// The encoding DecodeInput gives `bytes`.
Encoding EncodingOf(std::string_view bytes);

// Decodes bytes into the engine's text, a piece after another: the pieces joined are exactly
// DecodeInput's text, and the positions of added CRs its addedCarriageReturns, wherever the
// pieces are cut (a CR LF, an overstrike, a UTF-8 sequence or a UTF-16 or UTF-32 unit across a
// cut included). Bytes that are not UTF-8 where the encoding says they are (the rest of a stream
// read once, or a file that a UTF-8 byte order mark starts) are taken a byte at a time as
// Windows-1252.
class PieceDecoder {
  public:
    // Keeps a view of the bytes, which must outlive the decoder. `encodingName` is the name of
    // an Encoding::Named; Failure when iconv does not know it.
    PieceDecoder(std::string_view bytes, Encoding encoding, const std::string& encodingName = {});
    // Reads `input` from its first byte; it must outlive the decoder.
    explicit PieceDecoder(const EncodedInput& input);

    // Appends to `text` the characters of the next `bytes` bytes (at least one byte, and a UTF-8
    // sequence the bound cuts is taken whole); with `addedCarriageReturns`, appends there the
    // positions in the whole text of the CRs added before a lone LF. False, appending nothing,
    // when every byte was decoded.
    bool DecodeNext(size_t bytes, std::u32string& text,
                    std::vector<size_t>* addedCarriageReturns = nullptr);

    bool Done() const { return pending_.empty() && sourceDone_; }
    size_t CharactersMade() const { return made_; }  // of the engine's text, so far

  private:
    // Reads from the source until at least `wanted` bytes are pending, or to its end.
    void Fill(size_t wanted);
    // Hands `c` to the overstrike filter, and what comes out of it to Add.
    void Push(char32_t c, std::u32string& text, std::vector<size_t>* addedCarriageReturns);
    void Add(char32_t c, std::u32string& text, std::vector<size_t>* addedCarriageReturns);
    // While nothing is held back by the overstrike filter and a character was made: makes the
    // characters of the 8-bit `piece` that lie from `from` up to `bound` (not the one at it)
    // straight into `text`, sixteen ASCII bytes at a time, and gives the index of the first byte
    // left. The caller puts `bound` on the byte before the next backspace, or on the piece's
    // last byte: the characters there go through the filter.
    size_t AddPlain(std::string_view piece, size_t from, size_t bound, std::u32string& text,
                    std::vector<size_t>* addedCarriageReturns);
    // Adds a run of ASCII bytes (the same characters in either encoding) a line at a time:
    // `backspace` is the index of its first backspace (its size when it has none), `pieceEnds`
    // whether the piece ends with it (else a byte that is not ASCII follows).
    void AddAscii(std::string_view run, size_t backspace, bool pieceEnds, std::u32string& text,
                  std::vector<size_t>* addedCarriageReturns);

    std::string_view pending_;  // the bytes read and not decoded yet
    Encoding encoding_;
    std::unique_ptr<CharacterDecoder> units_;  // for the encodings other than the 8-bit two
    std::u32string decoded_;                   // what units_ gave of a piece
    OverstrikeFilter overstrikes_;
    ByteSource* source_ = nullptr;  // none for a view
    uint64_t sourceOffset_ = 0;     // of the first byte not read from the source yet
    bool sourceDone_ = true;
    std::string staging_;  // the bytes read from the source, pending_ at their end
    size_t made_ = 0;
    char32_t previous_ = 0;  // the last character made, 0 before the first
    bool started_ = false;   // a character was decoded (a dropped byte order mark counts)
};

// How many characters of `input` the first `count` characters of its engine's text stand for
// (InputText::InputCharacters of the whole decode), decoding a piece at a time.
size_t InputCharacters(const EncodedInput& input, size_t count);

}  // namespace impaginatore::cli
