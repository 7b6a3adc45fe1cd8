#include "cli/StandardOutput.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace impaginatore::cli {

void BufferStandardOutput() {
    static char buffer[64 * 1024];
    // A terminal keeps its lines as they come.
    std::setvbuf(stdout, buffer, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, sizeof buffer);
}

int FinishStandardOutput(int status) {
    // std::cout is synchronised with stdio: it keeps no bytes of its own, they are all in
    // stdout's buffer (flushing it through std::cout would spend the error before it is read).
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    // A write that failed earlier (the buffer filled up) leaves only the stream's error flag;
    // its errno may be gone.
    if (flushed && !std::ferror(stdout) && std::cout.good())
        return status;
    const int error = flushed ? 0 : errno;
    if (error == EPIPE) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
    if (status != 0)
        return status;  // the run failed already, and said why
    std::cerr << "impagina: standard output: "
              << (error != 0 ? std::strerror(error) : "a write failed") << '\n';
    return 1;
}

void EndIfStandardOutputIsBroken() {
    // The write end of a pipe whose read end is closed polls as an error.
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    if (poll(&out, 1, 0) == 1 && (out.revents & POLLERR)) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
}

}  // namespace impaginatore::cli
