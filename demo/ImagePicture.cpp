/*
 * Copies a Qt image row by row into a pixel buffer handed to the returned picture, whose size
 * comes from the pixel counts alone.
 */
#include "demo/ImagePicture.h"

#include <cmath>
#include <memory>

namespace impaginatore::demo {

namespace {
constexpr double kHimetricPerInch = 2540.0;
constexpr double kScreenPixelsPerInch = 96.0;

int32_t PixelsToHimetric(int pixels) {
    // Rounds to the nearest unit: 144 pixels give exactly 3810, 1 pixel gives 26 (26.46).
    return static_cast<int32_t>(std::lround(pixels * kHimetricPerInch / kScreenPixelsPerInch));
}
}  // namespace

Picture PictureFromImage(const QImage& image) {
    if (image.isNull())
        return {};
    // One 32-bit layout for every source format, so the rows below can be read as QRgb.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    auto pixels = std::make_shared<PixelImage>();
    pixels->widthPixels = argb.width();
    pixels->heightPixels = argb.height();
    pixels->argb.reserve(static_cast<size_t>(argb.width()) * argb.height());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        pixels->argb.insert(pixels->argb.end(), row, row + argb.width());
    }
    return Picture(std::move(pixels), PixelsToHimetric(argb.width()),
                   PixelsToHimetric(argb.height()));
}

}  // namespace impaginatore::demo
