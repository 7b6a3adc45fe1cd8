/*
 * Reads a whole file or standard input into memory as raw, undecoded bytes, turning a failed open
 * or read into a Failure that carries the system's reason.
 */
#include "cli/InputFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/Failure.h"

namespace impaginatore::cli {

namespace {

std::string Quoted(const std::string& name) {
    return name == "-" ? std::string("standard input") : "'" + name + "'";
}

[[noreturn]] void FailReading(const std::string& name, int error) {
    throw Failure("cannot read " + Quoted(name) + ": " + std::strerror(error));
}

}  // namespace

std::string ReadInputBytes(const std::string& name) {
    const int fd = name == "-" ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        FailReading(name, errno);
    // Zeroed, so that when fstat fails neither the folder test nor the size hint below applies and
    // reading is simply tried.
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        if (fd != STDIN_FILENO)
            close(fd);
        throw Failure(Quoted(name) + " is a folder, not a text file");
    }
    std::string bytes;
    // Only a hint: the loop reads until end of input, so a file that grows or reports size 0 is
    // still read through.
    if (S_ISREG(info.st_mode) && info.st_size > 0)
        bytes.reserve(static_cast<size_t>(info.st_size));  // read once, without regrowing
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Kept before close, which may overwrite errno.
            const int error = errno;
            if (fd != STDIN_FILENO)
                close(fd);
            FailReading(name, error);
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    if (fd != STDIN_FILENO)
        close(fd);
    return bytes;
}

}  // namespace impaginatore::cli
