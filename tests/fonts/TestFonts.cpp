#include "tests/fonts/TestFonts.h"

#include <cstdlib>

namespace impaginatore::testing {

void UseTestFonts() {
    setenv("FONTCONFIG_FILE", IMPAGINATORE_TEST_FONTCONFIG, 1);
}

}  // namespace impaginatore::testing
