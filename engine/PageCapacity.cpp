// Page capacity: how many characters of a text, from a given one, fit in the room left on the
// current page. The surface is prepared as for a print call, then lines are counted, without
// drawing, as the word wrap breaks them: both go through the one LineBreaker.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "engine/Impaginatore.h"
#include "engine/LineBreaker.h"
#include "engine/MeasuringScope.h"
#include "engine/WholeNumbers.h"

namespace impaginatore {

namespace {

constexpr char32_t kSpace = U' ';
constexpr char32_t kCr = U'\r';
constexpr char32_t kLf = U'\n';

// Positions below are 1-based, as callers see them; the text is a view, so every piece measured
// is a view into it, never a copy.
class Positions {
  public:
    explicit Positions(std::u32string_view text) : text_(text) {}

    int64_t Length() const { return static_cast<int64_t>(text_.size()); }
    char32_t At(int64_t position) const { return text_[static_cast<size_t>(position - 1)]; }

    // The characters from `first` through `last`; empty when last < first.
    std::u32string_view Piece(int64_t first, int64_t last) const {
        if (last < first)
            return {};
        return text_.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
    }

    // Position of the CR of the first CR LF at or after `from`, 0 if there is none. A `from`
    // below 1 is not a position: the host rejects it as an invalid argument.
    int64_t FindCrLf(int64_t from) const {
        if (from < 1)
            throw HostError(ErrorCode::InvalidArgument, "invalid start position for a search");
        for (int64_t p = from; p < Length(); ++p) {
            if (At(p) == kCr && At(p + 1) == kLf)
                return p;
        }
        return 0;
    }

  private:
    std::u32string_view text_;
};

// The line budget counts down by Interlinea; the host raises an overflow rather than wrap.
int32_t Charge(int32_t budget, int32_t lines) {
    const int64_t left = static_cast<int64_t>(budget) - lines;
    if (left < std::numeric_limits<int32_t>::min() || left > std::numeric_limits<int32_t>::max())
        throw HostError(ErrorCode::Overflow, "overflow: the line budget does not fit");
    return static_cast<int32_t>(left);
}

}  // namespace

bool Impaginatore::GetNextPage(std::u32string_view Text, int32_t StartChar, int32_t& LastChar,
                               bool CalcolaSpazioRimastoNelFoglioCorrente) {
    if (!DocumentOpen) {
        // Measure on the current printer without opening a document; copies are not touched.
        IsPrinter = true;
        Surface = host_.Printer();
        Surface->SetOrientation(RoundToInt16(Orientation));
    }
    ContinueBelow = HasPrinted && CalcolaSpazioRimastoNelFoglioCorrente;
    ConvertMargins();
    ApplySettings();  // with ContinueBelow false this leaves CurrentY at the top margin
    const float fromY = Surface->CurrentY();
    return MeasurePage(Text, StartChar, LastChar, fromY, PageBottom);
}

bool Impaginatore::GetNextPageForObject(std::u32string_view Text, int32_t StartChar,
                                        int32_t& LastChar, SurfacePtr Destination) {
    if (!DocumentOpen) {
        if (!Destination)
            throw HostError(ErrorCode::InvalidArgument, "no object to measure on");
        Surface = std::move(Destination);
        IsPrinter = false;
    }
    // ContinueBelow keeps the value of the last print call or GetNextPage: the count goes on
    // below earlier output exactly when that call did.
    ConvertMargins();
    ApplySettings();
    const float fromY = Surface->CurrentY();
    return MeasurePage(Text, StartChar, LastChar, fromY, PageBottom);
}

// Counts lines from StartChar, each costing Interlinea lines of the height of "A", until the
// budget for BottomY - FromY or the text runs out. LastChar is written as the count goes, so on
// an early false it holds the end of the last line counted.
bool Impaginatore::MeasurePage(std::u32string_view Text, int32_t StartChar, int32_t& LastChar,
                               float FromY, float BottomY) {
    const Positions text(Text);
    if (text.Length() > std::numeric_limits<int32_t>::max())
        throw HostError(ErrorCode::Overflow, "overflow: the text is too long for positions");
    const int64_t length = text.Length();

    if (length < StartChar) {
        LastChar = 0;
        return false;
    }
    LastChar = StartChar;

    // The budget is made from rounded values: 70.5 units left with lines 23.5 high give
    // 70 / 24 = 2 lines. A height that rounds to 0 leaves nothing to count with.
    const float room = BottomY - FromY;
    const int32_t roomUnits = RoundToInt32(room);
    const int32_t lineHeight = RoundToInt32(Surface->TextHeight(U"A"));
    if (lineHeight == 0)
        return false;
    int32_t budget = WholeDivide(roomUnits, lineHeight);

    // Room test: both comparisons are made, against values read now.
    const bool tooLow = room < Surface->TextHeight(U"A");
    const bool tooNarrow =
        Surface->ScaleWidth() - LeftOffset - RightOffset < Surface->TextWidth(U" ");
    if (tooLow || tooNarrow)
        return false;

    int64_t start = StartChar;
    do {
        // The paragraph runs to the CR of the next CR LF, or to the end of the text.
        const int64_t crLf = text.FindCrLf(start);
        const int64_t paragraphEnd = crLf != 0 ? crLf : length;
        const int64_t lastOfParagraph = crLf != 0 ? crLf - 1 : length;
        // The lines are broken in the rest of the paragraph from here, the first position of
        // `rest`; every piece measured is a view into it.
        const int64_t restStart = start;
        const std::u32string_view rest = text.Piece(restStart, lastOfParagraph);
        const MeasuringScope measuring(*Surface, rest);
        LineBreaker breaker(*Surface, LineWidth, rest);

        while (paragraphEnd >= start && budget > 0) {
            const LineBreak line = breaker.Next(static_cast<size_t>(start - restStart));
            if (line.kind == LineBreak::Kind::Rest) {
                // The rest of the paragraph is one line; an empty rest costs one line too.
                LastChar = static_cast<int32_t>(paragraphEnd);
                budget = Charge(budget, Interlinea);
                break;
            }
            // The first character alone is wider than the line: nothing more can be counted.
            if (line.kind == LineBreak::Kind::OverWide)
                return false;

            // The break position is the space the line broke at, or the first character that
            // no longer fitted; the next line starts after a space, else at it.
            budget = Charge(budget, Interlinea);
            LastChar = static_cast<int32_t>(restStart + static_cast<int64_t>(line.end));
            start = restStart + static_cast<int64_t>(line.next);
        }

        start = paragraphEnd + 2;
    } while (start <= length && budget > 0);

    // A line that ended at a paragraph's CR takes its LF along: the rest begins after it.
    if (LastChar >= 1 && LastChar < length && text.At(LastChar) == kCr &&
        text.At(LastChar + 1) == kLf) {
        ++LastChar;
    }
    return true;
}

TextCut Impaginatore::CutAfterCount(std::u32string_view Text, int32_t StartChar, bool Counted,
                                    int32_t LastChar, bool TextGoesOn) {
    const Positions text(Text);
    if (text.Length() >= std::numeric_limits<int32_t>::max())
        throw HostError(ErrorCode::Overflow, "overflow: the text is too long for positions");
    const int64_t length = text.Length();
    const auto cut = [](int64_t pieceEnd, int64_t restStart) {
        return TextCut{static_cast<int32_t>(pieceEnd), static_cast<int32_t>(restStart)};
    };
    // On false LastChar holds the end of the last line counted, or StartChar when there is none.
    if (LastChar <= 0 || (!Counted && LastChar <= StartChar))
        return cut(static_cast<int64_t>(StartChar) - 1, StartChar);
    if (LastChar > length)
        return cut(length, length + 1);
    const char32_t last = text.At(LastChar);
    if (last == kLf && LastChar >= 2 && text.At(LastChar - 1) == kCr)
        return cut(LastChar, static_cast<int64_t>(LastChar) + 1);
    // At the text's end LastChar is the same whether the last line fitted or broke there.
    const bool atTextEnd = Counted && LastChar == length && !TextGoesOn;
    if (atTextEnd && !(last == kSpace && LastSpaceBreaksALine(Text, StartChar)))
        return cut(length, length + 1);
    if (last == kSpace)
        return cut(static_cast<int64_t>(LastChar) - 1, static_cast<int64_t>(LastChar) + 1);
    return cut(static_cast<int64_t>(LastChar) - 1, LastChar);
}

bool Impaginatore::LastSpaceBreaksALine(std::u32string_view Text, int32_t StartChar) {
    if (!Surface)
        return false;
    // The lines are independent of the budget: broken from the paragraph's start, or from
    // StartChar, they are the count's.
    const std::size_t crLf = Text.rfind(U"\r\n");
    const std::size_t paragraphStart = crLf == std::u32string_view::npos ? 0 : crLf + 2;
    const std::size_t first =
        std::max(paragraphStart, static_cast<std::size_t>(std::max<int32_t>(StartChar, 1) - 1));
    const std::u32string_view paragraph = Text.substr(std::min(first, Text.size()));
    const MeasuringScope measuring(*Surface, paragraph);
    LineBreaker breaker(*Surface, LineWidth, paragraph);
    for (std::size_t start = 0;;) {
        const LineBreak line = breaker.Next(start);
        if (line.kind == LineBreak::Kind::Rest || line.kind == LineBreak::Kind::OverWide)
            return false;
        if (line.next >= paragraph.size())
            return true;  // the break consumed the final space
        start = line.next;
    }
}

}  // namespace impaginatore
