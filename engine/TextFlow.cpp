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
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Impaginatore.h"
#include "engine/LineBreaker.h"
#include "engine/MeasuringScope.h"
#include "engine/TextSearch.h"

namespace impaginatore {

namespace {

constexpr std::size_t kNone = std::u32string_view::npos;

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
        const std::size_t end = FindParagraphEnd(Text, start);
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
    // Views of ParagraphText, top to bottom, in the list of the paragraph before (taken, so
    // that nothing else can reach it meanwhile).
    std::vector<std::u32string_view> lines = std::move(WrappedLines);
    lines.clear();
    LineBreaker breaker(*Surface, LineWidth, ParagraphText);
    std::size_t start = 0;  // where the remaining text begins
    for (;;) {
        const LineBreak line = breaker.Next(start);
        // The rest is the last line. So is a character wider than the line when nothing follows
        // it: elsewhere it goes on a line of its own and overflows the right margin, so that no
        // text is lost.
        if (line.kind == LineBreak::Kind::Rest || line.end == ParagraphText.size())
            break;
        AppendLine(lines, ParagraphText.substr(start, line.end - start));
        start = line.next;
    }
    // The rest, possibly empty: an empty paragraph, or a break at a trailing space, prints a
    // blank last line.
    AppendLine(lines, ParagraphText.substr(start));

    for (std::size_t k = 0; k < lines.size(); ++k)
        PrintLine(lines[k], k + 1 == lines.size());
    // Kept for the next paragraph, unless it grew past a length that few paragraphs need.
    constexpr std::size_t kKeptLines = 1 << 12;
    if (lines.capacity() <= kKeptLines)
        WrappedLines = std::move(lines);
}

// A line is a view of its paragraph, so appending copies no text. The list has no size limit
// of its own, and a failure to grow it (std::bad_alloc) reaches the caller: a line is never
// left out while the wrapping goes on.
void Impaginatore::AppendLine(std::vector<std::u32string_view>& LineList,
                              std::u32string_view LineText) {
    LineList.push_back(LineText);
}

}  // namespace impaginatore
