// Line output: every wrapped line reaches the surface here, after the page-break test, the
// horizontal placement by Align (justification widens the line's spaces), and before the extra
// vertical space of the line spacing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/Impaginatore.h"
#include "engine/WholeNumbers.h"

namespace impaginatore {

namespace {

// The most spaces justification adds to one line: enough for a line far wider than any sheet,
// few enough that a box made absurdly wide by negative margins cannot make the engine build a
// line of millions of spaces (or gigabytes) for the surface to draw.
constexpr int32_t kMostAddedSpaces = 65536;

// The spaces of `line`, in a loop the compiler turns into vector compares (std::count's
// predicate keeps it to one character at a time).
std::size_t CountSpaces(std::u32string_view line) {
    std::size_t count = 0;
    for (const char32_t c : line)
        count += c == U' ' ? 1 : 0;
    return count;
}

}  // namespace

void Impaginatore::PrintLine(std::u32string_view LineText, bool IsLastLine) {
    // Page break, on the printer only: a line whose bottom lands exactly on PageBottom stays.
    // The line's height is asked on every surface.
    const float top = Surface->CurrentY();
    const float height = Surface->TextHeight(LineText);
    if (IsPrinter && top + height > PageBottom) {
        Surface->NewPage();
        Surface->SetCurrentY(TopOffset);
    }

    std::optional<Widening> widening;  // the spaces justification adds, when it adds any
    switch (Align) {
        case 0:
            Surface->SetCurrentX(LeftOffset);
            break;
        case 1:
            Surface->SetCurrentX(Surface->ScaleWidth() - RightOffset -
                                 Surface->TextWidth(LineText));
            break;
        case 2:
            // True division: the centred start may fall on half a twip.
            Surface->SetCurrentX((LineWidth - Surface->TextWidth(LineText)) / 2 + LeftOffset);
            break;
        case 3: {
            const bool keepAsIs = IsLastLine && DoNotGiustifyLastLine;
            const std::size_t spaceCount = keepAsIs ? 0 : CountSpaces(LineText);
            if (spaceCount > 0) {
                // Whole twips: the free width holds `extra` spaces of the rounded width, and
                // those are shared out among the line's spaces (every space is a gap, runs of
                // spaces included). A space that rounds to no width leaves the line as it is.
                const int32_t spaceWidth = RoundToInt32(Surface->TextWidth(U" "));
                if (spaceWidth > 0) {
                    const float freeWidth = Surface->ScaleWidth() - LeftOffset - RightOffset -
                                            Surface->TextWidth(LineText);
                    const int32_t extra = WholeDivide(freeWidth, spaceWidth);
                    if (extra > kMostAddedSpaces) {
                        throw HostError(ErrorCode::Overflow,
                                        "overflow: justifying a line would add " +
                                            std::to_string(extra) + " spaces");
                    }
                    if (extra > 0) {
                        const auto spaces = static_cast<std::size_t>(extra);
                        widening = Widening{spaceCount, spaces / spaceCount, spaces % spaceCount};
                    }
                }
            }
            Surface->SetCurrentX(LeftOffset);
            break;
        }
        default:
            break;  // CurrentX stays where the surface has it
    }

    if (widening)
        Surface->PrintWidened(LineText, *widening);
    else
        Surface->Print(LineText);

    // Line spacing: Interlinea - 1 more heights of "A" below the line's own advance; 0 and
    // negative factors move back up. Computed in double so no factor overflows.
    const double below = Surface->CurrentY();
    const double lineHeight = Surface->TextHeight(U"A");
    const double factor = static_cast<double>(Interlinea) - 1.0;
    Surface->SetCurrentY(static_cast<float>(below + lineHeight * factor));
}

}  // namespace impaginatore
