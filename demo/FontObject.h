#pragma once

// The window's own way from the engine's font object to the Qt font its text box shows.

#include <QFont>

#include "surface/StdFont.h"

namespace impaginatore::demo {

// Face, size in points, weight, italic, underline and strike-out of `font`.
QFont QFontFromStdFont(const StdFont& font);

}  // namespace impaginatore::demo
