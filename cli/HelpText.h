#pragma once

#include <string>

namespace impaginatore::cli {

// What --help prints: every option, with examples.
std::string HelpText();
// What --version prints.
std::string VersionText();

}  // namespace impaginatore::cli
