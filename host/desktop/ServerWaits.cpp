/*
 * Keeps the time limit and the interrupt flag for waits on the print server in two program-wide
 * atomics. A limit set in code wins over the environment variable, which wins over the default
 * that ServerTimeout starts with. The variable is looked up again on each call that needs it.
 */
#include "host/desktop/ServerWaits.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "surface/HostError.h"

namespace impaginatore::host {

namespace {
std::atomic<double> setSeconds{0};  // 0: not set, the environment decides
std::atomic<const volatile std::sig_atomic_t*> interruptFlag{nullptr};
}  // namespace

void SetServerTimeout(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        throw HostError(
            ErrorCode::InvalidArgument,
            "the print server's time limit must be 0 or more seconds, not " + SecondsText(seconds));
    }
    setSeconds = seconds;
}

ServerTimeout CurrentServerTimeout() {
    ServerTimeout limit;
    if (const double seconds = setSeconds; seconds > 0) {
        limit.seconds = seconds;
        limit.setting = "SetServerTimeout";
        return limit;
    }
    limit.setting = kServerTimeoutVariable;
    const char* text = std::getenv(kServerTimeoutVariable);
    if (!text || !*text)
        return limit;
    char* end = nullptr;
    errno = 0;
    const double seconds = std::strtod(text, &end);
    // The whole text must parse: "2.5" gives 2.5 s, but "30s" stops at the s and "0" is not above
    // 0, so both fill error and leave seconds at the default.
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(seconds) || seconds <= 0) {
        limit.error = std::string(kServerTimeoutVariable) + " is \"" + text +
                      "\", not a number of seconds above 0";
        return limit;
    }
    limit.seconds = seconds;
    return limit;
}

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

void SetServerInterrupt(const volatile std::sig_atomic_t* flag) {
    interruptFlag = flag;
}

const volatile std::sig_atomic_t* ServerInterruptFlag() {
    return interruptFlag;
}

bool ServerInterrupted() {
    // Loaded once, so the null test and the read use the same pointer even if another thread
    // replaces the flag in between.
    const volatile std::sig_atomic_t* flag = interruptFlag;
    return flag && *flag != 0;
}

}  // namespace impaginatore::host
