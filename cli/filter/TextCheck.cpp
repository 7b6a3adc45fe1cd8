/*
 * Reads a descriptor to its end, counting control bytes, and words the reason when it meets a NUL,
 * a read error or a majority of control bytes. Reading moves the offset, so a caller that needs
 * the content afterwards must rewind.
 */
#include "cli/filter/TextCheck.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace impaginatore::cli::filter {

namespace {

bool IsControl(unsigned char byte) {
    if (byte == 0x7F)
        return true;
    if (byte >= 0x20)
        return false;
    return byte != '\t' && byte != '\n' && byte != '\v' && byte != '\f' && byte != '\r' &&
           byte != 0x1B;
}

}  // namespace

std::optional<std::string> WhyNotText(int fd) {
    std::vector<unsigned char> buffer(1 << 16);
    unsigned long long total = 0, controls = 0;
    for (;;) {
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::string("it cannot be read: ") + std::strerror(errno);
        if (got == 0)
            break;
        for (ssize_t i = 0; i < got; ++i) {
            // total holds only the earlier pieces here, so the position counts from 0 where
            // reading began.
            if (buffer[i] == 0)
                return std::string("it holds NUL bytes, at byte ") + std::to_string(total + i);
            controls += IsControl(buffer[i]);
        }
        total += static_cast<unsigned long long>(got);
    }
    // Exactly half passes: 5 of 10 is still text, 6 of 10 gives 60%. For an empty file 0 > 0 is
    // false, so the division below never meets a zero total.
    if (controls * 2 > total)
        return std::to_string(controls * 100 / total) + "% of its bytes are control characters";
    return std::nullopt;
}

}  // namespace impaginatore::cli::filter
