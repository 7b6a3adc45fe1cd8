#pragma once

// The limits of every wait for the CUPS server: connecting, the answer to a request, the server
// taking the next part of a job being sent. Each wait lasts at most the time limit, and ends
// early once the interrupt flag is set. Both are settings of the whole program, read when a wait
// begins.

#include <csignal>
#include <string>

namespace impaginatore::host {

inline constexpr double kDefaultServerTimeout = 30;  // seconds
inline constexpr char kServerTimeoutVariable[] = "IMPAGINATORE_CUPS_TIMEOUT";

// Sets the time limit of each wait, in seconds, for the whole program. 0 goes back to the
// environment variable IMPAGINATORE_CUPS_TIMEOUT (seconds, fractions allowed), or 30 s without
// it. Raises HostError(InvalidArgument) for a negative, infinite or NaN value.
void SetServerTimeout(double seconds);

// The limit a wait that begins now has.
struct ServerTimeout {
    double seconds = kDefaultServerTimeout;
    std::string setting;  // where it comes from, for messages: the variable or SetServerTimeout
    std::string error;    // IMPAGINATORE_CUPS_TIMEOUT holds no valid time; then nothing waits
};
ServerTimeout CurrentServerTimeout();

// "30 s", "0.5 s": a limit as messages show it.
std::string SecondsText(double seconds);

// Every wait for the server ends once *flag is non-zero (a flag that a signal handler sets):
// libcups looks at it every quarter of a second, but not during its own wait of up to a second
// for each request's "100 Continue". A job being sent is then cancelled on the server. nullptr
// for none. The flag must outlive every wait.
void SetServerInterrupt(const volatile std::sig_atomic_t* flag);
// The flag given to SetServerInterrupt, or nullptr.
const volatile std::sig_atomic_t* ServerInterruptFlag();
// Whether the flag is set.
bool ServerInterrupted();

}  // namespace impaginatore::host
