#pragma once

// The test pictures the host tests draw and look for, the files they come from, and pixel checks
// on what they render.

#include <QByteArray>
#include <QColor>
#include <QImage>

#include "surface/Picture.h"

namespace impaginatore::testing {

// The colours of the test picture's blocks: four across, two down.
constexpr QRgb kBlockColours[2][4] = {{0xFF0000, 0x00FF00, 0x0000FF, 0x000000},
                                      {0xFFFF00, 0x00FFFF, 0xFF00FF, 0x008000}};

// Four by two square blocks of `blockPixels` pixels each, at 96 dpi: with 50-pixel blocks
// 200 x 100 pixels, 150 x 75 points (3000 x 1500 twips) at natural size.
Picture ColourBlocks(int blockPixels = 50);

// Opaque colour gradients, a different colour at every pixel of a picture up to 256 wide.
QImage SmoothColours(int width, int height);

// `image` in a file of `format` ("PNG", "JPEG") as Qt writes it; `quality` for JPEG (-1: Qt's
// default).
QByteArray Encoded(const QImage& image, const char* format, int quality = -1);

// `jpeg` with an EXIF block saying that the picture is to be shown turned (`orientation`: 3 half
// a turn, 6 a quarter turn clockwise), placed after the JFIF marker.
QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation);

// Whether every channel of `pixel` is above `floor`: paper, not ink.
inline bool IsWhite(QRgb pixel, int floor = 250) {
    return qRed(pixel) > floor && qGreen(pixel) > floor && qBlue(pixel) > floor;
}

}  // namespace impaginatore::testing
