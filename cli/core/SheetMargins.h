#pragma once

// The margins of impagina count from the sheet's edge, on every printer; the engine's count from
// the printer's printable area, which on a printer with an unprintable border starts inside the
// sheet. The tool turns the one into the other here, once per job, so that the text lands at the
// same place on the sheet whatever the printer.

#include <string>
#include <vector>

#include "cli/core/Options.h"

namespace impaginatore::cli {

// The unprintable border of the printer's sheet on each side, in twips, in the orientation the
// job prints in. None for the built-in PDF printer.
struct SheetBorder {
    float left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const SheetBorder&) const = default;
};

// A margin not given on the command line: 2 cm, whatever --unit says.
inline constexpr float kDefaultMarginCentimetres = 2;

// A margin that lay inside the border: the job prints from the border instead.
struct RaisedMargin {
    std::string side;   // "left", "right", "top" or "bottom"
    double margin = 0;  // as given (or the default), in `unit`
    double border = 0;  // the border on that side, in `unit`
    int32_t unit = 0;   // the unit code of the margin as given
};

struct PrintableMargins {
    // The options with their four margins in twips from the printable area's edges (--unit
    // twips): what the engine is given.
    Options options;
    std::vector<RaisedMargin> raised;  // left, right, top, bottom order
};

// The margins of `options` (the default for each one not given), converted to twips as the
// engine converts them, less `border`; one inside the border becomes 0 and is listed as raised.
// Raises Failure when a margin is too large for its unit.
PrintableMargins InsidePrintableArea(const Options& options, const SheetBorder& border);

// The one line that tells the user of `raised` on the printer `printer` (without the tool's
// name): "the left margin (0.2 cm) is inside the unprintable border of printer "Office"
// (0.42 cm): printing from 0.42 cm".
std::string RaisedMarginWarning(const RaisedMargin& raised, const std::string& printer);

}  // namespace impaginatore::cli
