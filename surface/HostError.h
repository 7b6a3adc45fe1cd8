#pragma once

#include <stdexcept>
#include <string>

namespace impaginatore {

// The host's error numbers. Every error raised by a surface, a printer, a picture or a numeric
// conversion is a HostError carrying one of these, so callers can tell them apart.
enum class ErrorCode : int {
    InvalidArgument = 5,       // a value outside what the call accepts
    Overflow = 6,              // a number that does not fit the integer it is converted to
    DivisionByZero = 11,       // a whole-number division by a divisor that rounds to zero
    FileNotFound = 53,         // a file to load (a picture) is not there
    MemberNotSupported = 438,  // the object lacks the member (an on-screen object asked to page)
    InvalidPicture = 481,      // a file that is not a picture the host can read
    DeviceError = 482,         // the printer or its output failed
};

// The one exception type of the host layer: a number and a message.
class HostError : public std::runtime_error {
  public:
    HostError(ErrorCode code, const std::string& message)
        : std::runtime_error(message), code_(code) {}

    ErrorCode Code() const noexcept { return code_; }
    int Number() const noexcept { return static_cast<int>(code_); }

  private:
    ErrorCode code_;
};

}  // namespace impaginatore
