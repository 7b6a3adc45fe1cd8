#pragma once

// --reflow: the lines of each hard-wrapped paragraph (a licence, a mail: one line per printed
// line) joined into one line, so that the engine wraps and justifies the paragraph itself.
//
// A line end joins its line to the next with one space, unless one of them shows that a
// paragraph ends there:
// - either line is blank (only spaces and tabs), or the next line starts with a space or a tab
//   (it is indented, and keeps its indentation);
// - the line ends with a form feed, or the next one starts with one;
// - the next line is a list item: a bullet (-, *, +, U+2022, U+2013) and a space; a number of up
//   to nine digits or one ASCII letter, then "." or ")" and a space ("1. ", "12) ", "a) "); or
//   one letter or a roman numeral up to xxxix (either case) in parentheses and then a space
//   ("(a) ", "(iv) "); not a number in parentheses, which in legal prose mostly goes on a
//   sentence ("with two steps:" / "(1) assert copyright on the software, and (2) ...");
// - the text ends.
// A joined line end takes the spaces and tabs before it into its one space. A line end that stays
// is kept with the spaces before it, as a CR LF. Line ends are LF, CR LF or a lone CR.
//
// Inside a line, a run of two or more spaces between two other characters becomes one space:
// the engine counts every space as a gap, so the two spaces after a sentence would be two gaps,
// and a line broken between them would end with one that justification stretches with the
// others. A line's indentation stays as it is (after a form feed too, which starts a page), and
// so do the spaces before a line end that stays or a form feed, a run of blanks holding a tab
// (its stop depends on the spaces before it), and one longer than the filter holds back.
//
// A line ending in a hyphen is joined with a space as every other line: nothing visible is ever
// removed or added, so "self-" and "contained" become "self- contained", never "selfcontained"
// nor a hyphen lost from "co-operate".
//
// The filter reads the text a piece at a time and holds back only what it cannot decide yet (the
// spaces and line end at a line's end, and the first few characters of the next line), so its
// memory stays small whatever the input; the pieces joined give the same text wherever they are
// cut.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/core/PieceDecoding.h"

namespace impaginatore::cli {

class Reflow {
  public:
    // Spaces and tabs held back at most while a line may still end after them; a longer run is
    // printed as it is (not made one space), so that a line of nothing but spaces never grows
    // the memory held.
    static constexpr size_t kHeldBlanks = 4096;

    // Where the reflowed text differs from its source: `sourceLength` characters at `sourceAt`
    // became `madeLength` characters at `madeAt` (a line end joined into one space, a run of
    // spaces inside a line made one, or a lone CR or LF made a CR LF). Everything between two
    // edits is copied as it is.
    struct Edit {
        size_t sourceAt = 0;
        size_t sourceLength = 0;
        size_t madeAt = 0;
        size_t madeLength = 0;
        bool operator==(const Edit&) const = default;
    };

    // With `edits`, every edit is appended there, in order.
    explicit Reflow(std::vector<Edit>* edits = nullptr) : edits_(edits) {}

    // Appends to `out` the reflowed text of the next characters of the source, as far as they
    // can be decided.
    void Add(std::u32string_view text, std::u32string& out);
    // The source has ended: appends what was held back.
    void Finish(std::u32string& out);

    size_t Made() const { return made_; }  // characters appended to `out` so far

  private:
    enum class State {
        Line,      // inside a line (or at its start)
        AfterCr,   // a CR was read: a CR LF or a lone CR
        NextLine,  // after a line end that may be joined: reading the next line's start
    };

    void Take(char32_t c, std::u32string& out);
    // The line end just read, `length` characters of the source from lineEndAt_: kept, or held
    // until the next line's start decides.
    void EndLine(size_t length, std::u32string& out);
    // Ends what the next line's start decided: the line end joined or kept, then that start read
    // as the new line's characters.
    void Decide(bool join, std::u32string& out);
    void KeepLineEnd(std::u32string& out);
    // The run of spaces and tabs held ends at the line's next character, `next` (at source_):
    // two or more spaces between characters of the line become one space; any other run goes
    // out as it is.
    void EndBlanks(char32_t next, std::u32string& out);
    void EmitBlanks(std::u32string& out);
    void Emit(char32_t c, std::u32string& out) {
        out.push_back(c);
        ++made_;
    }

    std::vector<Edit>* edits_;
    State state_ = State::Line;
    std::u32string blanks_;     // spaces and tabs read after the line's last other character
    bool lineHasText_ = false;  // the line holds a character other than a space or a tab
    char32_t last_ = 0;         // the line's last character other than a space or a tab
    size_t lineEndAt_ = 0;      // source index of the line end held
    size_t lineEndLength_ = 0;  // 1 (CR or LF) or 2 (CR LF)
    std::u32string start_;      // the next line's first characters, while they may be a list mark
    size_t startAt_ = 0;        // source index of start_'s first character
    size_t source_ = 0;         // characters of the source read
    size_t made_ = 0;
    // blanks_ is the end of a run too long to hold, the rest of which went out as it is: it
    // stays as it is too.
    bool blanksSpilled_ = false;
};

// Whether `start`, the beginning of a line, is a list mark with its space (Complete), may still
// become one as more characters follow (Partial), or cannot (None).
enum class ListMark { None, Partial, Complete };
ListMark ListMarkAt(std::u32string_view start);

// The reflowed text of `text` whole.
std::u32string Reflowed(std::u32string_view text);

// How many characters of `input` the first `count` characters of its reflowed engine text stand
// for, reading it a piece at a time (InputCharacters, for a job with --reflow).
size_t ReflowedInputCharacters(const EncodedInput& input, size_t count);

}  // namespace impaginatore::cli
