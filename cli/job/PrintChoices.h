#pragma once

// The tool's printing options (--paper, --pages, --sides, --collate, -o NAME=VALUE) applied to
// the printer that prints the job, before anything is measured on it.

#include "cli/core/Options.h"
#include "cli/job/ToolHost.h"
#include "surface/Surface.h"

namespace impaginatore::cli {

// Sets the printer's sheet (--paper; --landscape turns it as the engine sets the orientation)
// and its job choices (pages, sides, collation and the CUPS options). Raises Failure for CUPS
// options when the printer is the built-in PDF printer (a file has no queue to take them),
// unless the job only previews, and for a sheet the printer cannot take.
void ApplyPrintChoices(const Options& options, const ToolHost& host, Surface& printer);

}  // namespace impaginatore::cli
