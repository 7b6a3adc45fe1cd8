#pragma once

// The job impagina runs for a parsed command line: it reads the input files and the picture,
// lays them out and prints them on the chosen output, or answers --fit, --count-pages or
// --list-printers. main() adds the application, the host and the reporting of failures, so that
// the job runs in-process too (for fuzzing).

#include <csignal>
#include <functional>
#include <iosfwd>
#include <string>

#include "cli/core/Options.h"
#include "cli/job/PrinterModule.h"
#include "cli/job/ToolHost.h"

namespace impaginatore::cli {

// Runs the job of `options` (any action but --help and --version) on `host`; the answers of
// --fit, --count-pages and --list-printers go to `out`. `module` may be null unless the job
// previews. The exit status on success; raises Failure, HostError or another std::exception
// when the job fails. Interrupts (SIGINT, SIGTERM, SIGHUP) stop it once the input is read: from
// the list of printers or the choice of output on (either may wait for the print server).
//
// Warnings and notes (a margin raised to the printer's border, a font replaced, the file written)
// go to `notices` one line each, without its line end; with none given, to standard error as
// "impagina: LINE".
using Notices = std::function<void(const std::string& line)>;
int RunJob(const Options& options, ToolHost& host, PrinterModule* module, std::ostream& out,
           const Notices& notices = {});

// The flag the job's interrupt handlers set: the number of the signal that arrived once the job
// began to wait for the print server or to lay itself out, 0 before. A printing module watches
// it so that its waits for the server end soon after it is set.
const volatile std::sig_atomic_t* InterruptFlag();

// A failed job's exit status: 128 + the signal's number when a signal stopped it, as a shell
// reports a command that a signal ended; 1 otherwise.
int FailedStatus();

}  // namespace impaginatore::cli
