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

// A copy of the PNG file `png` whose header announces `width` x `height` pixels over the data it
// has, the header's checksum made right: a picture too big to decode from a tiny file.
QByteArray PngAnnouncing(const QByteArray& png, uint32_t width, uint32_t height);

// `image` as a progressive JPEG of quality 90: several scans, each over the whole picture.
QByteArray ProgressiveJpeg(const QImage& image);

// JPEG files that Qt does not write, made by libjpeg at quality 90 from `image`'s colours.
enum class LibjpegFile {
    kRgb,              // colour stored as RGB, not YCbCr: Adobe's marker with no transform
    kCmyk,             // four components, stored inverted as Adobe's are: Qt reads the colours
    kArithmetic,       // YCbCr, arithmetic coded
    kJfifAndAdobeRgb,  // both markers, which say different things: JFIF YCbCr, Adobe RGB
};
QByteArray Libjpeg(const QImage& image, LibjpegFile kind);

// `jpeg` with an EXIF block saying that the picture is to be shown turned (`orientation`: 3 half
// a turn, 6 a quarter turn clockwise), placed after the JFIF marker.
QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation);

// `jpeg` with its Adobe marker made a comment: an RGB file (LibjpegFile::kRgb) that only its
// components' names, R, G and B, tell from YCbCr.
QByteArray WithoutAdobeMarker(QByteArray jpeg);

// The picture LoadPicture makes of `file`, written to a temporary file named with `suffix`.
Picture LoadedFrom(const QByteArray& file, const char* suffix);

// Whether every channel of `pixel` is above `floor`: paper, not ink.
inline bool IsWhite(QRgb pixel, int floor = 250) {
    return qRed(pixel) > floor && qGreen(pixel) > floor && qBlue(pixel) > floor;
}

}  // namespace impaginatore::testing
