// Creation, the Font setting, and the two routines every print call and page-capacity query
// runs first: margin conversion to twips and the transfer of font, colour and geometry.

#include "engine/Impaginatore.h"
#include "engine/MarginTwips.h"
#include "engine/WholeNumbers.h"

namespace impaginatore {

namespace {

// Twips per margin unit, by ScalaMargini. Millimetres use 56.7, not 1440 / 25.4: callers' margins
// are fixed to that factor. Characters are 120 across; vertical results are doubled afterwards.
double MarginFactor(int32_t scalaMargini) {
    switch (scalaMargini) {
        case 1:
            return 1.0;
        case 2:
            return 20.0;
        case 4:
            return 120.0;
        case 5:
            return 1440.0;
        case 6:
            return 56.7;
        case 7:
            return 567.0;
        default:
            return 0.0;  // no factor (pixels and unknown codes): every offset becomes 0
    }
}

// The margin times the factor in double precision, rounded half to even, as a float.
float RoundedTwips(float margin, double factor) {
    return static_cast<float>(RoundToInt32(static_cast<double>(margin) * factor));
}

}  // namespace

float MarginInTwips(float margin, int32_t scalaMargini, Axis axis) {
    const float twips = RoundedTwips(margin, MarginFactor(scalaMargini));
    // A character is twice as high as it is wide; the doubling follows the rounding.
    return scalaMargini == kCharacters && axis == Axis::Vertical ? twips * 2 : twips;
}

Impaginatore::Impaginatore(Host& host) : host_(host) {
    ChoosenPrinter = host_.Printer();
    Copies = ChoosenPrinter->Copies();
    ForeColor = ChoosenPrinter->ForeColor();
    font_ = ChoosenPrinter->Font();  // the printer's own object, not a copy
}

std::shared_ptr<StdFont> Impaginatore::Font() {
    if (!font_)
        font_ = host_.NewStdFont();
    return font_;
}

void Impaginatore::SetFont(std::shared_ptr<StdFont> font) {
    font_ = std::move(font);
}

void Impaginatore::ConvertMargins() {
    // Offsets are assigned one by one: when one overflows, those before it keep their new value.
    LeftOffset = MarginInTwips(LeftMargin, ScalaMargini, Axis::Horizontal);
    RightOffset = MarginInTwips(RightMargin, ScalaMargini, Axis::Horizontal);
    if (!ContinueBelow)
        TopOffset = MarginInTwips(TopMargin, ScalaMargini, Axis::Vertical);
    BottomOffset = MarginInTwips(DownMargin, ScalaMargini, Axis::Vertical);
}

void Impaginatore::ApplySettings() {
    Surface->SetFont(Font());
    Surface->SetForeColor(ForeColor);
    if (!ContinueBelow)
        Surface->SetCurrentY(TopOffset);
    LineWidth = Surface->ScaleWidth() - LeftOffset - RightOffset;
    PageBottom = Surface->ScaleHeight() - BottomOffset;
}

}  // namespace impaginatore
