#pragma once

#include <QFont>
#include <memory>

#include <impaginatore/surface/StdFont.h>

namespace impaginatore::host {

// The host's default font: Liberation Sans, the metric twin of Arial, at 10 points.
inline constexpr const char* kDefaultFontName = "Liberation Sans";
inline constexpr double kDefaultFontPoints = 10.0;

// A new standard font object with the host's default attributes.
std::shared_ptr<StdFont> NewDefaultStdFont();

// The Qt font for `font`: face name, size in points, weight, italic, underline and strike-out.
// An empty name gives the default face and a size that is not a positive number the default
// size; a weight of 0 (no preference) is normal. Names that the machine lacks go through
// fontconfig's substitution (Arial becomes Liberation Sans). The font asks for vertical hinting
// only, so that it measures the same whatever hinting the machine's fontconfig sets.
QFont ToQFont(const StdFont& font);

}  // namespace impaginatore::host
