#pragma once

// The window's own way from a Qt image to the engine's picture object, for the sample picture
// stored in the program.

#include <QImage>

#include "surface/Picture.h"

namespace impaginatore::demo {

// `image` as a picture: its pixels as 0xAARRGGBB (not premultiplied) and its natural size in
// HIMETRIC, taken at 96 pixels per inch as a screen picture is (143 pixels are 3784 HIMETRIC).
// A null image gives the empty picture.
Picture PictureFromImage(const QImage& image);

}  // namespace impaginatore::demo
