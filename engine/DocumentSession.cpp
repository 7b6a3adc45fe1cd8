// Opening, paging and closing documents, and the measurements forwarded to the open
// document's surface.

#include "engine/Impaginatore.h"
#include "engine/WholeNumbers.h"

namespace impaginatore {

bool Impaginatore::DocumentStart() {
    if (DocumentOpen)
        return false;
    // The document counts as open before the printer is touched: if the printer refuses the
    // orientation or the copies, later starts fail until DocumentEnd is called.
    HasPrinted = false;
    DocumentOpen = true;
    IsPrinter = true;
    // The surface is the current printer now, not ChoosenPrinter. It is taken before the
    // printer is set up, so that a DocumentEnd after a failed setup ends this printer's job
    // instead of reaching for a surface that is not there.
    Surface = host_.Printer();
    Surface->SetOrientation(RoundToInt16(Orientation));
    Surface->SetCopies(Copies);
    return true;
}

bool Impaginatore::DocumentStartToObject(SurfacePtr Destination) {
    if (DocumentOpen)
        return false;
    if (!Destination) {
        throw HostError(ErrorCode::InvalidArgument, "no object to print on");
    }
    HasPrinted = false;
    DocumentOpen = true;
    IsPrinter = false;
    Surface = std::move(Destination);  // nothing is done to the object yet
    return true;
}

bool Impaginatore::DocumentNewPage() {
    if (!DocumentOpen || !IsPrinter)
        return false;  // an on-screen object has no pages
    HasPrinted = false;
    Surface->NewPage();
    return true;
}

bool Impaginatore::DocumentEnd() {
    if (!DocumentOpen)
        return false;
    // Closed before the job ends: a failing EndDoc still leaves no document open.
    HasPrinted = false;
    DocumentOpen = false;
    if (IsPrinter)
        Surface->EndDoc();
    return true;
}

float Impaginatore::ScaleX(float Width, std::optional<int> FromScale, std::optional<int> ToScale) {
    if (!DocumentOpen)
        return 0;
    return Surface->ScaleX(Width, FromScale, ToScale);
}

float Impaginatore::ScaleY(float Height, std::optional<int> FromScale, std::optional<int> ToScale) {
    if (!DocumentOpen)
        return 0;
    return Surface->ScaleY(Height, FromScale, ToScale);
}

float Impaginatore::TextHeight(std::u32string_view Str) {
    if (!DocumentOpen)
        return -1;
    return Surface->TextHeight(Str);
}

float Impaginatore::TextWidth(std::u32string_view Str) {
    if (!DocumentOpen)
        return -1;
    return Surface->TextWidth(Str);
}

float Impaginatore::ScaleHeight() {
    if (!DocumentOpen)
        return -1;
    return Surface->ScaleHeight();
}

float Impaginatore::ScaleWidth() {
    if (!DocumentOpen)
        return -1;
    return Surface->ScaleWidth();
}

float Impaginatore::ScaleMode() {
    if (!DocumentOpen)
        return -1;
    return static_cast<float>(Surface->ScaleMode());
}

}  // namespace impaginatore
