#include "tests/host/TestPictures.h"

#include <QBuffer>

#include "host/PictureFile.h"

namespace impaginatore::testing {

Picture ColourBlocks(int blockPixels) {
    QImage image(4 * blockPixels, 2 * blockPixels, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, 0xFF000000 | kBlockColours[y / blockPixels][x / blockPixels]);
    }
    constexpr double kDotsPerMetre = 96 / 0.0254;
    return host::PictureFromImage(image, kDotsPerMetre, kDotsPerMetre);
}

QImage SmoothColours(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, (y * 5) % 256, (x * 3 + y * 2 + 40) % 256));
    }
    return image;
}

QByteArray Encoded(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation) {
    // A big-endian TIFF header and one directory of one entry: 0x0112, a SHORT, the orientation
    // (padded to four bytes); then no next directory.
    const char tiff[] = "Exif\0\0MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01";
    QByteArray data(tiff, sizeof tiff - 1);
    data += char(0);
    data += char(orientation);
    data += QByteArray(2 + 4, '\0');
    const qsizetype length = data.size() + 2;  // with the length's own two bytes
    const QByteArray segment = QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length) + data;
    qsizetype at = 2;  // after the start of image
    if (jpeg.mid(2, 2) == "\xFF\xE0")
        at += 2 + ((uint8_t(jpeg[4]) << 8) | uint8_t(jpeg[5]));
    return jpeg.left(at) + segment + jpeg.mid(at);
}

}  // namespace impaginatore::testing
