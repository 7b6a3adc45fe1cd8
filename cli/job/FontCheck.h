#pragma once

// Whether the face the user asked for is the one that prints.

#include <string>

#include "surface/StdFont.h"

namespace impaginatore::cli {

// The one line that tells the user that no installed family is named as `font` asks and that
// fontconfig put another in its place, as Qt resolves it for printing: "no font "Foo Sans" here:
// printing in "DejaVu Sans"" (without the tool's name). Empty when a family of that name is
// installed (names compare without regard to case) or the name is a generic family (serif,
// sans-serif, monospace and their kin), which stands for whatever face fontconfig gives it.
std::string FontSubstitutionWarning(const StdFont& font);

}  // namespace impaginatore::cli
