#pragma once

#include <optional>

namespace impaginatore {

// The host's scale codes: the unit in which a surface measures, and the units ScaleX/ScaleY
// convert between.
enum ScaleCode : int {
    kTwips = 1,
    kPoints = 2,
    kPixels = 3,
    kCharacters = 4,  // 120 twips across, 240 twips down
    kInches = 5,
    kMillimetres = 6,
    kCentimetres = 7,
    kHimetric = 8,  // hundredths of a millimetre
};

enum class Axis { Horizontal, Vertical };

constexpr double kTwipsPerInch = 1440.0;

// Twips in one unit of `code` along `axis`. Pixels need the device's resolution in dots per inch.
// Raises HostError(InvalidArgument) for a code outside 1..8 or a non-positive resolution.
double TwipsPerUnit(int code, Axis axis, double pixelsPerInch);

// Converts `value` from scale `from` to scale `to` along `axis`. An omitted `from` is HIMETRIC;
// an omitted `to` is `ownScale`, the surface's own scale. Every surface's ScaleX/ScaleY goes
// through here. The arithmetic is double precision; the result is narrowed to float once.
float ConvertScale(float value, std::optional<int> from, std::optional<int> to, int ownScale,
                   Axis axis, double pixelsPerInch);

}  // namespace impaginatore
