// Pictures: the document operation, the one-call operations around it, and the placement routine
// that draws a picture at the current vertical position and moves below it.

#include "engine/Impaginatore.h"
#include "engine/WholeNumbers.h"

namespace impaginatore {

bool Impaginatore::DocumentPrintPicture(const Picture& Image, bool StampaSottoIlPrecedente,
                                        bool UsaAllineamento) {
    if (!DocumentOpen)
        return false;
    ContinueBelow = HasPrinted && StampaSottoIlPrecedente;
    ConvertMargins();
    ApplySettings();
    PlacePicture(Image, UsaAllineamento);  // reports nothing, whatever happened
    HasPrinted = true;
    return true;
}

bool Impaginatore::PrintPicture(const Picture& Image, bool UsaAllineamento) {
    if (!DocumentStart())
        return false;
    const bool printed = DocumentPrintPicture(Image, false, UsaAllineamento);
    DocumentEnd();
    return printed;
}

bool Impaginatore::PrintPictureToObject(const Picture& Image, SurfacePtr Destination,
                                        bool UsaAllineamento) {
    if (!DocumentStartToObject(std::move(Destination)))
        return false;
    const bool printed = DocumentPrintPicture(Image, false, UsaAllineamento);
    DocumentEnd();
    return printed;
}

// Three steps, each its own unit for errors: a host error inside a step abandons the rest of that
// step only, and the next step runs. So an empty picture leaves CurrentY where it was, and a
// surface that refuses to draw still has CurrentY moved below the picture's place. No page-break
// test: a picture never starts a page, it is drawn where it stands even below PageBottom.
void Impaginatore::PlacePicture(const Picture& Image, bool UsaAllineamento) {
    // Step 1: horizontal position. The picture's width is HIMETRIC; ScaleX with no scale codes
    // converts it to the surface's unit.
    try {
        if (!UsaAllineamento) {
            Surface->SetCurrentX(LeftOffset);
        } else if (Align == 1) {
            // Right edge on the right margin; ScaleWidth is read now.
            const float width = Surface->ScaleX(static_cast<float>(Image.Width()));
            Surface->SetCurrentX((Surface->ScaleWidth() - RightOffset) - width);
        } else if (Align == 2) {
            // Whole-number division of the rounded free width: the picture starts a whole
            // number of units right of the left margin, unlike a centred text line.
            const float width = Surface->ScaleX(static_cast<float>(Image.Width()));
            const float freeWidth = LineWidth - width;
            Surface->SetCurrentX(static_cast<float>(WholeDivide(freeWidth, 2)) + LeftOffset);
        } else {
            Surface->SetCurrentX(LeftOffset);  // left, justified and unknown codes alike
        }
    } catch (const HostError&) {
    }

    // Step 2: draw at its own size where the surface says the current point is, which may differ
    // from what step 1 asked for when step 1 failed or the surface adjusts positions.
    try {
        const float x = Surface->CurrentX();
        const float y = Surface->CurrentY();
        Surface->PaintPicture(Image, x, y);
    } catch (const HostError&) {
    }

    // Step 3: move below the picture; no gap and no line spacing. CurrentX stays as it is.
    try {
        const float height = Surface->ScaleY(static_cast<float>(Image.Height()));
        Surface->SetCurrentY(Surface->CurrentY() + height);
    } catch (const HostError&) {
    }
}

}  // namespace impaginatore
