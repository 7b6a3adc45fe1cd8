/*
 * Makes pixel patterns, encodes them to image files in memory through Qt or libjpeg, and rewrites
 * a few header bytes of finished files. The functions that rewrite bytes don't parse the whole
 * file: they use fixed offsets or search for one marker, so they depend on the layout the encoders
 * give. The last function takes such bytes through a real file to the host's loader. No state is
 * kept between calls.
 */
#include "tests/host/TestPictures.h"

#include <jpeglib.h>

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QTemporaryFile>
#include <cstdlib>
#include <vector>

#include "host/printing/PictureFile.h"

namespace impaginatore::testing {

Picture ColourBlocks(int blockPixels) {
    QImage image(4 * blockPixels, 2 * blockPixels, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, 0xFF000000 | kBlockColours[y / blockPixels][x / blockPixels]);
    }
    // An inch is 0.0254 m, so 96 dpi is about 3779.5 dots per metre.
    constexpr double kDotsPerMetre = 96 / 0.0254;
    return host::PictureFromImage(image, kDotsPerMetre, kDotsPerMetre);
}

QImage SmoothColours(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Red tells 256 columns apart, and green 256 rows, since 5 and 256 share no factor. All
        // three channels repeat after 256 pixels either way.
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

QByteArray Libjpeg(const QImage& image, LibjpegFile kind) {
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    jpeg.err = jpeg_std_error(&errors);  // exits on an error: none is expected
    jpeg_create_compress(&jpeg);
    // Starting from null and zero makes libjpeg allocate the buffer and replace it as the file
    // grows.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&jpeg, &out, &size);
    const bool cmyk = kind == LibjpegFile::kCmyk;
    jpeg.image_width = static_cast<JDIMENSION>(image.width());
    jpeg.image_height = static_cast<JDIMENSION>(image.height());
    // The input colour space must be set before jpeg_set_defaults, which chooses the file's from
    // it: YCbCr for RGB, CMYK for CMYK.
    jpeg.input_components = cmyk ? 4 : 3;
    jpeg.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, 90, TRUE);
    if (kind == LibjpegFile::kRgb || kind == LibjpegFile::kJfifAndAdobeRgb)
        jpeg_set_colorspace(&jpeg, JCS_RGB);  // with Adobe's marker, without JFIF's
    // This must follow jpeg_set_colorspace, which clears the JFIF flag.
    if (kind == LibjpegFile::kJfifAndAdobeRgb)
        jpeg.write_JFIF_header = TRUE;
    jpeg.arith_code = kind == LibjpegFile::kArithmetic ? TRUE : FALSE;
    jpeg_start_compress(&jpeg, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(image.width() * jpeg.input_components));
    while (jpeg.next_scanline < jpeg.image_height) {
        JSAMPLE* at = row.data();
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, static_cast<int>(jpeg.next_scanline));
            for (int channel : {qRed(pixel), qGreen(pixel), qBlue(pixel)})
                *at++ = static_cast<JSAMPLE>(channel);
            // A pure red pixel becomes 255, 0, 0, 255: inverted, that is no cyan, full magenta and
            // yellow, no black.
            if (cmyk)
                *at++ = 255;  // stored inverted, as Adobe's CMYK is: no black
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&jpeg, rows, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    // The pointer and size are final only after jpeg_finish_compress. Destroying the compressor
    // leaves the buffer to the caller, so it is copied, then freed.
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    std::free(out);
    return bytes;
}

QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation) {
    // A big-endian TIFF header and one directory of one entry: 0x0112, a SHORT, the orientation
    // (padded to four bytes); then no next directory.
    const char tiff[] = "Exif\0\0MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01";
    // The size is given because the data hold zero bytes; the minus one drops the literal's own
    // terminator.
    QByteArray data(tiff, sizeof tiff - 1);
    data += char(0);
    data += char(orientation);
    data += QByteArray(2 + 4, '\0');
    const qsizetype length = data.size() + 2;  // with the length's own two bytes
    // The data are 24 + 2 + 6 = 32 bytes, so the length is 34, written high byte first as 00 22.
    const QByteArray segment = QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length) + data;
    qsizetype at = 2;  // after the start of image
    // The segment's length counts its own two bytes but not the marker's: a JFIF length of 16 puts
    // the insertion at 2 + 2 + 16 = 20.
    if (jpeg.mid(2, 2) == "\xFF\xE0")
        at += 2 + ((uint8_t(jpeg[4]) << 8) | uint8_t(jpeg[5]));
    return jpeg.left(at) + segment + jpeg.mid(at);
}

QByteArray WithoutAdobeMarker(QByteArray jpeg) {
    const QByteArray adobe("\xFF\xEE\x00\x0E\x41\x64\x6F\x62\x65", 9);  // APP14, 14 bytes, "Adobe"
    const qsizetype at = jpeg.indexOf(adobe);
    // FF EE becomes FF FE, a comment segment that decoders skip by its unchanged length. A file
    // without the marker comes back as it was.
    if (at >= 0)
        jpeg[at + 1] = '\xFE';
    return jpeg;
}

namespace {
// The CRC-32 of PNG chunks.
uint32_t Crc32(const QByteArray& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        // The mask is all ones when the low bit is set and zero otherwise, so the polynomial is
        // applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBigEndian(QByteArray& bytes, int at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}
}  // namespace

QByteArray PngAnnouncing(const QByteArray& png, uint32_t width, uint32_t height) {
    // The header chunk's data follow the 8-byte signature and the chunk's length and type.
    QByteArray announcing = png;
    PutBigEndian(announcing, 16, width);
    PutBigEndian(announcing, 20, height);
    // The checksum comes last because it covers the new sizes: 4 bytes of type and 13 of data,
    // from 12 up to 29, where it is stored.
    PutBigEndian(announcing, 29, Crc32(announcing.mid(12, 17)));
    return announcing;
}

QByteArray ProgressiveJpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return bytes;
}

Picture LoadedFrom(const QByteArray& file, const char* suffix) {
    QTemporaryFile temporary(
        QDir::temp().filePath(QStringLiteral("picture-XXXXXX") + QLatin1String(suffix)));
    // The flush matters because the loader opens the file by name and would miss bytes still
    // buffered here. The file is removed when this function returns.
    if (!temporary.open() || temporary.write(file) != file.size() || !temporary.flush())
        return Picture();
    return host::LoadPicture(temporary.fileName());
}

}  // namespace impaginatore::testing
