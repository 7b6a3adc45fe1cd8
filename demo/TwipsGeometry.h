#pragma once

// The window is laid out in twips (1440 per inch), the way its design gives every position and
// size, and placed on the screen in device-independent pixels at the screen's resolution: at
// 96 dots per inch one pixel is 15 twips.

#include <cmath>

#include "surface/ScaleCodes.h"

namespace impaginatore::demo {

// A position or size in twips as whole pixels at `dpi`, rounded to the nearest pixel.
inline int TwipsToPixels(double twips, double dpi) {
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

inline double PixelsToTwips(double pixels, double dpi) {
    return pixels * kTwipsPerInch / dpi;
}

// A control's place in its parent, in twips.
struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

}  // namespace impaginatore::demo
