#pragma once

#include <stdexcept>

namespace impaginatore::cli {

// Something that stops impagina: exit status 1, and its message is one line naming the file,
// option or printer.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace impaginatore::cli
