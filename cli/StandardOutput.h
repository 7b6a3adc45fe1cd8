#pragma once

// The end of impagina's writes to standard output (printer lists, counts, help), which stdio
// buffers: a write that fails there must fail the run, not vanish at exit.

namespace impaginatore::cli {

// Gives standard output a buffer of 64 KiB, before anything is written to it, so that what the
// tool writes (the help, a list of printers) is written at FinishStandardOutput in one flush,
// whose error keeps its errno; a buffer that filled up earlier would leave only the error flag.
void BufferStandardOutput();

// Flushes standard output and returns `status` when everything written reached it. A reader
// that went away (a broken pipe) ends the program by SIGPIPE, as it ends any filter, whether or
// not the signal was ignored (libcups ignores it for its own sockets). Any other failure is
// reported as one line on standard error and gives status 1 (a run that failed already keeps its
// status and its one line).
int FinishStandardOutput(int status);

// For a job that wrote its PDF to standard output and failed: when standard output is a pipe
// whose reader has gone, ends the program by SIGPIPE as above (the write met EPIPE because the
// signal was ignored); otherwise returns.
void EndIfStandardOutputIsBroken();

}  // namespace impaginatore::cli
