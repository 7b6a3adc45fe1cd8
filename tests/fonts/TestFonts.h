#pragma once

// The fonts the tests see (tests/fonts/CMakeLists.txt).

#include <string>

namespace impaginatore::testing {

// Makes fontconfig, and so Qt, read the tests' configuration in this process and in the programs
// it starts, whatever the caller's environment says. Call it first in main, before any font is
// looked up.
//
// With IMPAGINATORE_TEST_FONT_RENDERING=NAME the configuration is RenderingFontConfig(NAME)
// instead: the same fonts under other rendering settings, to run the suite as a machine so
// configured would. A NAME without a configuration ends the program.
void UseTestFonts();

// The tests' own fontconfig configuration (fonts.conf): their fonts, with slight hinting.
std::string TestFontConfig();

// The tests' fonts under the rendering settings NAME (hintfull, hintmedium, hintnone,
// nohintstyle, autohint, noantialias): the path of their fontconfig configuration.
std::string RenderingFontConfig(const std::string& rendering);

}  // namespace impaginatore::testing
