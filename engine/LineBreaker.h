#pragma once

// The one rule that cuts a paragraph into lines, shared by the word wrap (which prints the
// lines) and the page-capacity count (which only counts them): a rest of the paragraph strictly
// narrower than the line is its last line; otherwise the line breaks at a space, or inside a
// word, as below. Internal to the engine.

#include <cstddef>
#include <string_view>

#include "surface/Surface.h"

namespace impaginatore {

// How the line that begins at a given index of the paragraph ends. Indices are 0-based, into
// the paragraph the breaker was made for.
struct LineBreak {
    enum class Kind {
        Rest,      // the rest of the paragraph is one line: narrower than the line, or exactly as
                   // wide with nowhere to break (no longer prefix exists to be too wide)
        AtSpace,   // broken at a space whose preceding text fits; the space is consumed
        InWord,    // split before the first character that no longer fits
        OverWide,  // the line's first character alone is wider than the line
    };
    Kind kind = Kind::Rest;
    std::size_t end = 0;   // index after the line's last character
    std::size_t next = 0;  // where the next line begins: after a consumed space, else at `end`
};

// Breaks one paragraph, measured on `surface` against `lineWidth` (the surface's units). Every
// piece measured is a view into `paragraph`, which must outlive the breaker; every width is
// asked of the surface afresh, in the order the rule needs them, or the surface answers a
// line's search for its break space in one call (Surface::LastSpaceThatFits).
class LineBreaker {
  public:
    LineBreaker(Surface& surface, float lineWidth, std::u32string_view paragraph)
        : surface_(surface), lineWidth_(lineWidth), paragraph_(paragraph) {}

    // The line that begins at `start` (at most the paragraph's length). Calls whose starts
    // move forward, as a wrap's do, scan every stretch of the paragraph for spaces only once.
    LineBreak Next(std::size_t start);

  private:
    // The line's break space, measured prefix by prefix with TextWidth: the index, in the rest
    // from `start`, of the last space before the first whose preceding text is wider than the
    // line, or npos.
    std::size_t LastSpaceThatFits(std::size_t start);
    // Index of the first space at or after `from`, or npos.
    std::size_t NextSpace(std::size_t from);

    Surface& surface_;
    float lineWidth_;
    std::u32string_view paragraph_;
    // No space lies in [scannedFrom_, foundSpace_): the last answer of NextSpace, so that no
    // stretch without spaces is scanned twice, even a word of many lines.
    std::size_t scannedFrom_ = std::u32string_view::npos;
    std::size_t foundSpace_ = std::u32string_view::npos;
};

}  // namespace impaginatore
