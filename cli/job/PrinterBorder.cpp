/*
 * Turns the sheet before reading its unprintable margins, because the orientation decides which
 * edge is left or top, and converts them to twips.
 */
#include "cli/job/PrinterBorder.h"

#include "host/printing/PrinterSurface.h"

namespace impaginatore::cli {

SheetBorder BorderOf(Surface& printer, int16_t orientation) {
    auto* sheet = dynamic_cast<host::PrinterSurface*>(&printer);
    if (!sheet)
        return {};
    sheet->SetOrientation(orientation);
    const QMarginsF points = sheet->UnprintableMargins();
    // A margin of 12 points becomes 240 twips.
    constexpr double kTwipsPerPoint = 20;
    return {static_cast<float>(points.left() * kTwipsPerPoint),
            static_cast<float>(points.right() * kTwipsPerPoint),
            static_cast<float>(points.top() * kTwipsPerPoint),
            static_cast<float>(points.bottom() * kTwipsPerPoint)};
}

}  // namespace impaginatore::cli
