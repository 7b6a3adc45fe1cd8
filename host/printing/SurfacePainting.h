#pragma once

// What the host's surfaces share when they paint: the units and colours of the contract in Qt's
// terms, and a picture's pixels as a QImage.

#include <QColor>
#include <QImage>
#include <cstdint>

#include <impaginatore/surface/Picture.h>

namespace impaginatore::host {

// Twips in one HIMETRIC unit (a hundredth of a millimetre).
inline constexpr double kTwipsPerHimetric = 1440.0 / 2540.0;

// The host's colour encoding (red + 256 * green + 65536 * blue) as a Qt colour.
QColor DecodeColour(int32_t colour);

// Wraps a picture's pixels as a QImage, reading them in place; the picture must outlive the
// image. Raises HostError(InvalidArgument) for an empty picture or pixels that do not match the
// picture's size.
QImage ImageOfPicture(const Picture& picture);

}  // namespace impaginatore::host
