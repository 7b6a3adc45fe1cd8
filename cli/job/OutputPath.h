#pragma once

// Checks of the file that -o names, made before anything is printed.

#include "cli/core/Options.h"

namespace impaginatore::cli {

// Raises Failure, naming the option, when the output file of `options` cannot be written: a
// folder, a path whose folder is missing or is not a folder, or one of the job's inputs (a text
// file, standard input or the picture: the same file, through links too), which the PDF would
// replace. A device or FIFO may be both (a terminal read and written). For standard output
// (-o -), a terminal is refused, and a regular file that is one of the inputs.
void CheckOutputPath(const Options& options);

// Whether -o names standard output: the exact value "-" (a file named so is "./-").
bool WritesToStandardOutput(const Options& options);

}  // namespace impaginatore::cli
