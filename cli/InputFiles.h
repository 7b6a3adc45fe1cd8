#pragma once

#include <string>

namespace impaginatore::cli {

// The bytes of the file `name`, or of standard input for "-". Raises Failure, naming the file,
// when it is missing, unreadable or a folder.
std::string ReadInputBytes(const std::string& name);

}  // namespace impaginatore::cli
