#pragma once

// Where impagina prints: the host's current printer, a printer of its collection chosen by
// name, or a PDF file written by the built-in PDF printer.

#include <iosfwd>
#include <memory>

#include "cli/core/Options.h"
#include "cli/job/ToolHost.h"

namespace impaginatore::cli {

// Every printer of the host's collection, one a line, the current one marked "(default)". Raises
// Failure, printing nothing, when the CUPS queues cannot be read.
void ListPrinters(ToolHost& host, std::ostream& out);

// The printer the options ask for, made the host's current printer. Raises Failure for a name
// that is not in the collection (naming the server when its queues cannot be read), for the
// default printer when the CUPS queues cannot be read, and for an output file that cannot be
// one (CheckOutputPath).
std::shared_ptr<Surface> ChooseOutput(ToolHost& host, const Options& options);

}  // namespace impaginatore::cli
