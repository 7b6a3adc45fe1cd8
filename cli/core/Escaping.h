#pragma once

// Text from the command line or the file system, made safe to print in one line of a message.

#include <string>

namespace impaginatore::cli {

// `text` with its control characters written as escapes (\n, \r, \t, \xHH), so that a message
// quoting it stays one line and sends the terminal nothing but text. Other bytes are kept.
std::string WithControlsEscaped(const std::string& text);

}  // namespace impaginatore::cli
