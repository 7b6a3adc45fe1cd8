// Text flow: the public text operations, the cut of a text into paragraphs at each CR LF, and
// the word wrap that breaks each paragraph into lines no wider than LineWidth before PrintLine
// puts them out.
//
// Lines are views of the caller's text: nothing is copied to be measured or kept. Every width is
// asked of the surface afresh; the engine's own work per line stays linear in its length. The
// surface is told which paragraph the views come from, so that one that can answers the widths
// of its pieces without measuring each from scratch: the last-line test measures the whole rest
// of the paragraph at every line.

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Impaginatore.h"
#include "engine/MeasuringScope.h"

namespace impaginatore {

namespace {

constexpr std::size_t kNone = std::u32string_view::npos;

// Finds the spaces of one paragraph for the wrap. The wrap asks from positions that only move
// forward, and the next line starts before the last space it was given; remembering the last
// answer means no stretch without spaces is scanned twice, even a word of many lines.
class SpaceFinder {
  public:
    explicit SpaceFinder(std::u32string_view paragraph) : paragraph_(paragraph) {}

    // Index of the first space at or after `from`, or kNone.
    std::size_t Next(std::size_t from) {
        if (from < scannedFrom_ || from > found_) {
            scannedFrom_ = from;
            found_ = paragraph_.find(U' ', from);
        }
        return found_;  // no space lies in [scannedFrom_, found_)
    }

  private:
    std::u32string_view paragraph_;
    std::size_t scannedFrom_ = kNone;
    std::size_t found_ = kNone;
};

// How a line is cut from the front of the remaining text.
struct Cut {
    std::size_t length = 0;   // characters on the line, at least 1
    bool dropsSpace = false;  // the space right after the line is consumed by the break
};

// The line to cut from `remaining` (which starts at `start` in the paragraph), or nothing when
// all of `remaining` is the paragraph's last line. Called only when `remaining` is not narrower
// than `lineWidth`.
std::optional<Cut> NextCut(Surface& surface, float lineWidth, std::u32string_view remaining,
                           std::size_t start, SpaceFinder& spaces) {
    // Break at the last space before the first space whose preceding text is wider than the
    // line; text exactly as wide as the line fits.
    std::size_t breakSpace = kNone;  // index in `remaining`
    for (std::size_t from = 0;;) {
        const std::size_t space = spaces.Next(start + from);
        if (space == kNone)
            break;
        const std::size_t at = space - start;
        from = at + 1;
        if (surface.TextWidth(remaining.substr(0, at)) > lineWidth)
            break;
        breakSpace = at;
    }
    if (breakSpace != kNone && breakSpace > 0)
        return Cut{breakSpace, true};

    // No space to break at, or only a leading one (which would leave an empty line): split
    // inside the word before the first character that does not fit. The leading space stays at
    // the front of the line.
    std::size_t fitting = 0;  // characters whose prefix is no wider than the line
    while (fitting < remaining.size() &&
           surface.TextWidth(remaining.substr(0, fitting + 1)) <= lineWidth)
        ++fitting;
    if (fitting == remaining.size())
        return std::nullopt;  // exactly as wide as the line: it is the last line as it stands
    // A character wider than the whole line goes on a line of its own and overflows the right
    // margin: every line takes at least one character, so no text is lost.
    const std::size_t length = fitting > 0 ? fitting : 1;
    if (length == remaining.size())
        return std::nullopt;
    return Cut{length, remaining[length] == U' '};
}

}  // namespace

bool Impaginatore::DocumentPrintText(std::u32string_view Text, bool StampaSottoIlPrecedente) {
    if (!DocumentOpen)
        return false;
    // The first call of a document or page starts at the top margin whatever the caller asks.
    ContinueBelow = HasPrinted && StampaSottoIlPrecedente;
    ConvertMargins();
    ApplySettings();
    PrintParagraphs(Text);
    HasPrinted = true;  // only when the whole text went out: an error leaves it as it was
    return true;
}

bool Impaginatore::PrintText(std::u32string_view Text) {
    if (!DocumentStart())
        return false;
    const bool printed = DocumentPrintText(Text, false);
    DocumentEnd();
    return printed;
}

bool Impaginatore::PrintTextToObject(std::u32string_view Text, SurfacePtr Destination) {
    if (!DocumentStartToObject(std::move(Destination)))
        return false;
    const bool printed = DocumentPrintText(Text, false);
    DocumentEnd();
    return printed;
}

void Impaginatore::PrintParagraphs(std::u32string_view Text) {
    // A text box that cannot hold one space across or one line of "A" down skips the whole text
    // silently. Both sizes are asked; the height is the whole box, not the room left below.
    const float boxWidth = Surface->ScaleWidth() - LeftOffset - RightOffset;
    const float boxHeight = Surface->ScaleHeight() - TopOffset - BottomOffset;
    const bool tooNarrow = boxWidth < Surface->TextWidth(U" ");
    const bool tooLow = boxHeight < Surface->TextHeight(U"A");
    if (tooNarrow || tooLow)
        return;

    // Paragraphs end at each CR LF; a lone CR or LF is an ordinary character. An empty text is
    // one empty paragraph, and a CR LF that ends the text opens no further paragraph.
    constexpr std::u32string_view kParagraphEnd = U"\r\n";
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = Text.find(kParagraphEnd, start);
        WrapParagraph(Text.substr(start, end == kNone ? kNone : end - start));
        if (end == kNone)
            break;
        start = end + kParagraphEnd.size();
        if (start >= Text.size())
            break;
    }
}

void Impaginatore::WrapParagraph(std::u32string_view ParagraphText) {
    // The whole paragraph is broken before its first line is printed. Every piece measured, and
    // every line printed, is a view into the paragraph: the surface may prepare for that.
    const MeasuringScope measuring(*Surface, ParagraphText);
    std::vector<std::u32string_view> lines;  // views of ParagraphText, top to bottom
    SpaceFinder spaces(ParagraphText);
    std::size_t start = 0;  // where the remaining text begins
    for (;;) {
        const std::u32string_view remaining = ParagraphText.substr(start);
        // Only a rest strictly narrower than the line is the last line as it stands.
        if (Surface->TextWidth(remaining) < LineWidth)
            break;
        const std::optional<Cut> cut = NextCut(*Surface, LineWidth, remaining, start, spaces);
        if (!cut)
            break;
        AppendLine(lines, remaining.substr(0, cut->length));
        start += cut->length + (cut->dropsSpace ? 1 : 0);
    }
    // The rest, possibly empty: an empty paragraph, or a break at a trailing space, prints a
    // blank last line.
    AppendLine(lines, ParagraphText.substr(start));

    for (std::size_t k = 0; k < lines.size(); ++k)
        PrintLine(lines[k], k + 1 == lines.size());
}

// A line is a view of its paragraph, so appending copies no text. The list has no size limit
// of its own, and a failure to grow it (std::bad_alloc) reaches the caller: a line is never
// left out while the wrapping goes on.
void Impaginatore::AppendLine(std::vector<std::u32string_view>& LineList,
                              std::u32string_view LineText) {
    LineList.push_back(LineText);
}

}  // namespace impaginatore
