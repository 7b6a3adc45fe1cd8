#pragma once

// The job impagina runs for a parsed command line: it reads the input files and the picture,
// lays them out and prints them on the chosen output, or answers --fit, --count-pages or
// --list-printers. main() adds the application, the host and the reporting of failures, so that
// the job runs in-process too (for fuzzing).

#include <iosfwd>

#include "cli/Options.h"
#include "cli/PrinterModule.h"
#include "cli/ToolHost.h"

namespace impaginatore::cli {

// Runs the job of `options` (any action but --help and --version) on `host`; the answers of
// --fit, --count-pages and --list-printers go to `out`. `module` may be null unless the job
// previews. The exit status on success; raises Failure, HostError or another std::exception
// when the job fails. Interrupts (SIGINT, SIGTERM, SIGHUP) stop it from the layout on.
int RunJob(const Options& options, ToolHost& host, PrinterModule* module, std::ostream& out);

}  // namespace impaginatore::cli
