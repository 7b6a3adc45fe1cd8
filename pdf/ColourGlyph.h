#pragma once

#include <QImage>
#include <QRawFont>
#include <QRectF>

namespace impaginatore::host::pdf {

// A colour glyph (a bitmap, or layers of colour) as Qt draws it, as a picture: its pixels, with
// straight alpha, and the box they fill, in ems from the glyph's origin, y growing downwards.
// A null image when the glyph draws nothing.
struct GlyphPicture {
    QImage image;
    QRectF box;
};

// Drawn at kGlyphPicturePixelsPerEm, the size of most colour bitmaps: a glyph of 12 points comes
// out at some 770 dots per inch.
inline constexpr int kGlyphPicturePixelsPerEm = 128;

GlyphPicture PictureOfGlyph(const QRawFont& face, quint32 glyph);

}  // namespace impaginatore::host::pdf
