/*
 * Chooses the fontconfig file for the tests and exports its path in FONTCONFIG_FILE, which
 * fontconfig reads and child processes inherit. Both directories are fixed at build time through
 * macros.
 */
#include "tests/fonts/TestFonts.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace impaginatore::testing {

std::string TestFontConfig() {
    return IMPAGINATORE_TEST_FONTCONFIG;
}

std::string RenderingFontConfig(const std::string& rendering) {
    return std::string(IMPAGINATORE_TEST_RENDERING_DIR) + "/" + rendering + ".conf";
}

void UseTestFonts() {
    std::string file = TestFontConfig();
    const char* rendering = std::getenv("IMPAGINATORE_TEST_FONT_RENDERING");
    // A variable that is set but empty counts as unset and keeps the usual configuration.
    if (rendering != nullptr && *rendering != '\0') {
        file = RenderingFontConfig(rendering);
        struct stat info {};
        if (stat(file.c_str(), &info) != 0) {
            // A misspelt name must not run the suite under the usual settings unnoticed.
            std::fprintf(stderr, "IMPAGINATORE_TEST_FONT_RENDERING=%s: there is no %s\n", rendering,
                         file.c_str());
            std::exit(2);
        }
    }
    // The final 1 makes setenv replace a value already present.
    setenv("FONTCONFIG_FILE", file.c_str(), 1);
}

}  // namespace impaginatore::testing
