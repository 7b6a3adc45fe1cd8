/*
 * Turns the contract's colour numbers and pictures into Qt's QColor and QImage.
 */
#include "host/printing/SurfacePainting.h"

#include "surface/HostError.h"

namespace impaginatore::host {

QColor DecodeColour(int32_t colour) {
    // The host's encoding: red in the low byte, then green, then blue.
    const auto value = static_cast<uint32_t>(colour);
    // Bits above the third byte are ignored and the colour is opaque: 0x0000FF gives pure red.
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

QImage ImageOfPicture(const Picture& picture) {
    if (picture.IsEmpty())
        throw HostError(ErrorCode::InvalidArgument, "the picture is empty");
    const PixelImage& pixels = *picture.Pixels();
    // The sign checks come first, as a negative size would turn huge in the casts to size_t.
    if (pixels.widthPixels <= 0 || pixels.heightPixels <= 0 ||
        pixels.argb.size() !=
            static_cast<size_t>(pixels.widthPixels) * static_cast<size_t>(pixels.heightPixels)) {
        throw HostError(ErrorCode::InvalidArgument, "the picture's pixels do not match its size");
    }
    // Rows are packed, so 100 pixels make a stride of 400 bytes.
    return QImage(reinterpret_cast<const uchar*>(pixels.argb.data()), pixels.widthPixels,
                  pixels.heightPixels, static_cast<qsizetype>(pixels.widthPixels) * 4,
                  QImage::Format_ARGB32);
}

}  // namespace impaginatore::host
