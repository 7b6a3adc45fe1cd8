#pragma once

// The unprintable border of the printer a job prints on, for the tool's margins (SheetMargins.h).

#include <cstdint>

#include "cli/core/SheetMargins.h"
#include "surface/Surface.h"

namespace impaginatore::cli {

// The unprintable margins of `printer`'s sheet for pages printed in `orientation` (1 portrait,
// 2 landscape), in twips; none for a surface that is not one of the host's printers. The
// printer is left in that orientation, as the job's DocumentStart would leave it.
SheetBorder BorderOf(Surface& printer, int16_t orientation);

}  // namespace impaginatore::cli
