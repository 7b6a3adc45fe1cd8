#pragma once

// The fonts the tests see (tests/fonts/CMakeLists.txt).

namespace impaginatore::testing {

// Makes fontconfig, and so Qt, read the tests' configuration in this process and in the programs
// it starts, whatever the caller's environment says. Call it first in main, before any font is
// looked up.
void UseTestFonts();

}  // namespace impaginatore::testing
