#pragma once

#include <string_view>

namespace impaginatore::demo {

// What the window's upper text box explains: thirteen lines, each ended by CR LF, the last too.
// Nothing reads it back; the user may edit it.
extern const std::u32string_view kExplanatoryText;

}  // namespace impaginatore::demo
