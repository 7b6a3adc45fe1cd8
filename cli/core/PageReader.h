#pragma once

// The pages of one input file, read ahead a few paragraphs at a time: the engine's text of the
// file cut at every form feed exactly as SplitPages cuts it, decoded from the file's bytes only
// as far as the layout asks. What was read past is dropped, so the memory held is that of the
// pieces asked for, not of the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/core/PieceDecoding.h"
#include "cli/core/Reflow.h"

namespace impaginatore::cli {

class PageReader {
  public:
    // Bytes decoded at a time: some 64 K characters of prose.
    static constexpr size_t kPieceBytes = 65536;

    // Keeps a reference to `input`, which must outlive the reader. Pieces of fewer bytes put
    // their cuts where short tests can reach them. With `reflow`, the pages are those of the
    // text reflowed (Reflow.h) as it is decoded.
    explicit PageReader(const EncodedInput& input, size_t pieceBytes = kPieceBytes,
                        bool reflow = false)
        : decoder_(input), pieceBytes_(pieceBytes), reflow_(reflow) {}

    // Moves to the next page, past what is left of the current one; the first call moves to the
    // first page. False when there is no page left: a text has at least one page, and a form
    // feed that ends it adds none.
    bool NextPage();

    // The current page from the reading position on: all of it, or its whole paragraphs through
    // the first CR LF whose CR lies at index `atLeast` or later of the view; but no more than
    // `atMost` characters (one more when the last of them is the CR of a CR LF), so that a long
    // paragraph is read a piece at a time. Valid until the reader is next used.
    std::u32string_view Ahead(size_t atLeast, size_t atMost = SIZE_MAX);

    // Whether the page ends `characters` after the reading position (nothing of it is left
    // there). `characters` is at most the size of what Ahead returned last.
    bool EndsAfter(size_t characters);
    bool AtPageEnd() { return EndsAfter(0); }

    // Moves the reading position on by `characters` of the page (at most what Ahead returned).
    void Skip(size_t characters);

    // Skips the rest of the page without holding it; returns how many characters it had.
    size_t SkipPage();

  private:
    // Decodes another piece of the file, dropping what was read; false at its end.
    bool DecodeMore();
    // Whether every character of the file is in buffer_.
    bool Done() const { return decoder_.Done() && (!reflow_ || reflowFinished_); }
    // The index in buffer_ of the form feed ending the page, or of the buffer's end when none
    // is decoded yet.
    size_t PageLimit();

    PieceDecoder decoder_;
    size_t pieceBytes_;
    bool reflow_;
    Reflow reflower_;
    std::u32string decoded_;  // with reflow_, a piece as decoded, before it is reflowed
    bool reflowFinished_ = false;
    std::u32string buffer_;    // decoded characters; those before position_ are read
    size_t position_ = 0;      // the reading position in buffer_
    size_t feedSearched_ = 0;  // buffer_ holds no form feed from position_ up to here
    bool started_ = false;     // NextPage was called
};

// The characters of every page of `input` together (form feeds and their line ends left out), as
// the layout counts them, reading it a piece at a time.
size_t PageCharacters(const EncodedInput& input, bool reflow = false);

}  // namespace impaginatore::cli
