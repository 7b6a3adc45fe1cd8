// Pictures loaded by the Qt host: their HIMETRIC size from the file's own resolution, their
// pixels, Qt resources, and the errors for files that are not pictures.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "host/printing/PictureFile.h"
#include "surface/HostError.h"
#include "tests/host/TestPictures.h"

namespace impaginatore::testing {
namespace {

using host::LoadPicture;

// Rounds to the nearest whole dot: 72 dpi is 2834.65 per metre and gives 2835, 300 dpi gives
// 11811. The expected HIMETRIC sizes below rely on this rounding.
constexpr int DotsPerMetre(double dpi) {
    return static_cast<int>(dpi / 0.0254 + 0.5);
}

// A flat grey image is enough here, because these callers check only sizes and resolutions or
// damage the bytes. The two densities are separate so that a file can differ across and down.
QByteArray Encode(int width, int height, const char* format, int dpmX, int dpmY) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::gray);
    image.setDotsPerMeterX(dpmX);
    image.setDotsPerMeterY(dpmY);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The same PNG without its pHYs chunk (length, type, 9 data bytes, CRC): no resolution recorded.
QByteArray PngWithoutResolution(QByteArray png) {
    // The search finds the chunk's type field, but the chunk starts 4 bytes earlier with its
    // length, so the removal starts there and takes 21 bytes.
    const qsizetype type = png.indexOf("pHYs");
    // Also catches the -1 of a failed search, which would otherwise give a negative start; such a
    // PNG goes back unchanged.
    if (type < 4)
        return png;
    return png.remove(type - 4, 4 + 4 + 9 + 4);
}

// The same JPEG with its JFIF density unit set to 0: an aspect ratio, no resolution.
QByteArray JpegWithoutResolution(QByteArray jpeg) {
    // The identifier follows the 2-byte start marker, the 2-byte APP0 marker and the 2-byte
    // segment length, hence offset 6. The explicit length 5 keeps the closing NUL in the
    // comparison.
    if (jpeg.mid(6, 5) != QByteArray("JFIF\0", 5))
        return jpeg;
    // Byte 13 is the density unit, after the identifier and a 2-byte version. The two big-endian
    // 16-bit densities that follow become 1:1, a plain square-pixel ratio.
    jpeg[13] = 0;
    jpeg[14] = 0, jpeg[15] = 1, jpeg[16] = 0, jpeg[17] = 1;
    return jpeg;
}

QImage Grey(const QImage& image) {
    return image.convertToFormat(QImage::Format_Grayscale8);
}

class PictureFileTest : public ::testing::Test {
  protected:
    // The local QFile closes, and so flushes, on return, so the path handed back names a complete
    // file. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Removed with its contents when the fixture goes; gtest builds a new fixture for each test,
    // so equal file names in different tests cannot clash.
    QTemporaryDir dir_;
};

TEST_F(PictureFileTest, SizeComesFromTheRecordedResolution) {
    struct Row {
        const char* why;
        QString name;
        QByteArray bytes;
        // In hundredths of a millimetre, 2540 to the inch.
        int32_t width, height;  // HIMETRIC
    };
    const int dpm300 = DotsPerMetre(300);
    // Sizes are rounded, not truncated: 300 pixels at 150 dpi, stored as 5906 dots per metre, are
    // 5079.6 and must give 5080. The files without a resolution are first encoded at 300 dpi,
    // where 96 pixels would be 813, so 2540 shows that the 96 dpi default was used.
    const Row rows[] = {
        {"PNG at 300 dpi: 300 pixels are one inch", "a.png",
         Encode(300, 150, "PNG", dpm300, dpm300), 2540, 1270},
        {"PNG with different resolutions across and down", "b.png",
         Encode(300, 300, "PNG", dpm300, DotsPerMetre(150)), 2540, 5080},
        {"PNG without a resolution counts as 96 dpi", "c.png",
         PngWithoutResolution(Encode(96, 48, "PNG", dpm300, dpm300)), 2540, 1270},
        {"JPEG at 72 dpi", "d.jpg", Encode(72, 36, "JPEG", DotsPerMetre(72), DotsPerMetre(72)),
         2540, 1270},
        {"JPEG without a resolution counts as 96 dpi", "e.jpg",
         JpegWithoutResolution(Encode(96, 96, "JPEG", dpm300, dpm300)), 2540, 2540},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const Picture picture = LoadPicture(Write(row.name, row.bytes));
        EXPECT_EQ(row.width, picture.Width());
        EXPECT_EQ(row.height, picture.Height());
    }
}

TEST_F(PictureFileTest, ResourceKeepsEveryPixel) {
    // 4 x 2 pixels at 200 dpi: 4 / 200 inch = 50.8 HIMETRIC, 2 / 200 inch = 25.4.
    const Picture picture = LoadPicture(QStringLiteral(":/pictures/eight-colours.png"));
    EXPECT_EQ(51, picture.Width());
    EXPECT_EQ(25, picture.Height());
    const PixelImage& pixels = *picture.Pixels();
    ASSERT_EQ(4, pixels.widthPixels);
    ASSERT_EQ(2, pixels.heightPixels);
    // Row by row from the top, as 0xAARRGGBB. The last pixel is half transparent and keeps full
    // red and blue, so colours must not come premultiplied by alpha, which would make it
    // 0x80800080.
    const std::vector<uint32_t> expected = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                                            0xFF000000, 0xFFFFFF00, 0xFF00FFFF, 0x80FF00FF};
    EXPECT_EQ(expected, pixels.argb);
}

// A JPEG file's bytes stay with the picture, whatever the file's name; other pictures have none.
TEST_F(PictureFileTest, AJpegKeepsItsFileBytes) {
    struct Row {
        const char* why;
        QString name;
        QByteArray bytes;
        bool jpeg;
    };
    const QImage image = SmoothColours(30, 20);
    const QByteArray jpeg = Encoded(image, "JPEG", 90);
    const QByteArray png = Encoded(image, "PNG");
    // The two misnamed files separate content from extension: the JPEG bytes must be kept under a
    // .png name, and PNG bytes must not be taken for a JPEG under a .jpg name.
    const Row rows[] = {
        {"a JPEG", "a.jpg", jpeg, true},
        {"a grey JPEG", "b.jpeg", Encoded(Grey(image), "JPEG"), true},
        {"a JPEG named as a PNG", "c.png", jpeg, true},
        {"a PNG", "d.png", png, false},
        {"a PNG named as a JPEG", "e.jpg", png, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const Picture picture = LoadPicture(Write(row.name, row.bytes));
        // Fatal on a mismatch, because the next check dereferences the pointer.
        ASSERT_EQ(row.jpeg, picture.Jpeg() != nullptr);
        if (row.jpeg) {
            // Compares the whole file byte for byte; a re-encoded JPEG would not do. EXPECT_TRUE
            // keeps a failure from printing the binary data.
            EXPECT_TRUE(*picture.Jpeg() == row.bytes.toStdString());
        }
        EXPECT_EQ(30, picture.Pixels()->widthPixels);
    }
    const Picture made = host::PictureFromImage(image, 3780, 3780);
    EXPECT_EQ(nullptr, made.Jpeg()) << "pixels alone have no file";
}

// A JPEG whose EXIF asks for a quarter turn is loaded as stored: its pixels and size are the
// file's, which is what a PDF that carries the file shows.
TEST_F(PictureFileTest, AJpegIsNotTurnedByItsExif) {
    const QImage image = SmoothColours(30, 20);
    const QByteArray plain = Encoded(image, "JPEG", 90);
    const QByteArray turned = WithExifOrientation(plain, 6);
    // A control on the test data: with the transform on, Qt must turn 30 x 20 into 20 x 30. Were
    // the EXIF block malformed, the checks below would pass without testing anything.
    QImageReader oriented(Write(QStringLiteral("oriented.jpg"), turned));
    oriented.setAutoTransform(true);
    ASSERT_EQ(QSize(20, 30), oriented.read().size()) << "Qt would turn it: the EXIF is read";

    const Picture picture = LoadPicture(Write(QStringLiteral("turned.jpg"), turned));
    // The same JPEG without the EXIF block, so both decode from the same compressed data and their
    // pixels can be compared exactly, lossy format or not.
    const Picture reference = LoadPicture(Write(QStringLiteral("plain.jpg"), plain));
    EXPECT_EQ(30, picture.Pixels()->widthPixels);
    EXPECT_EQ(20, picture.Pixels()->heightPixels);
    EXPECT_EQ(reference.Width(), picture.Width());
    EXPECT_TRUE(reference.Pixels()->argb == picture.Pixels()->argb);
}

// The PNG `png` with its header's size set to `width` x `height` (and its checksum to match).
QByteArray WithAnnouncedSize(QByteArray png, uint32_t width, uint32_t height) {
    // Writes big-endian, as PNG stores its integers: 60000 is 0xEA60 and becomes the bytes 00 00
    // EA 60.
    const auto put = [&](int at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = static_cast<char>(value >> (24 - 8 * i));
    };
    // The 8-byte signature, the chunk length and the type IHDR take 16 bytes, so the width is at
    // 16 and the height at 20.
    put(16, width);
    put(20, height);
    // PNG's CRC-32, bit by bit: it starts from all ones and is inverted when stored. It covers the
    // chunk's type and 13 data bytes, 17 from offset 12, but not its length, and sits right after
    // them at 29. It must be computed after both sizes are written.
    uint32_t crc = 0xFFFFFFFFu;
    for (char byte : png.mid(12, 17)) {
        // The cast stops a negative char from being sign-extended into the upper 24 bits of the
        // checksum.
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put(29, ~crc);
    return png;
}

TEST_F(PictureFileTest, FilesThatAreNotPicturesRaiseClearErrors) {
    struct Row {
        const char* why;
        QString path;
        ErrorCode code;
        const char* says = "";  // a part of the message
    };
    // Cut to 40 bytes below, this keeps the signature and the header chunk, 33 bytes together, and
    // 7 bytes of the next chunk: a valid start with no pixels.
    const QByteArray png = Encode(20, 20, "PNG", 3780, 3780);
    const QImage smooth = SmoothColours(200, 150);
    const QByteArray photo = Encoded(smooth, "JPEG", 90);
    const QByteArray bigPng = Encoded(smooth, "PNG");
    // The files are written while this array is initialised, so they all exist before the first
    // load. The limit quoted in the last row is 16384 x 16384 pixels, far below the 3.6 billion
    // announced.
    const Row rows[] = {
        {"no such file", dir_.filePath(QStringLiteral("missing.png")), ErrorCode::FileNotFound},
        {"text named like a picture", Write(QStringLiteral("notes.png"), "not a picture at all"),
         ErrorCode::InvalidPicture},
        {"an empty file", Write(QStringLiteral("empty.jpg"), QByteArray()),
         ErrorCode::InvalidPicture},
        {"a PNG cut short", Write(QStringLiteral("cut.png"), png.left(40)),
         ErrorCode::InvalidPicture},
        {"a folder", dir_.path(), ErrorCode::InvalidPicture},
        // Qt decodes these, grey or blank from where the data stops.
        {"the first 2000 bytes of a photograph", Write("head.jpg", photo.left(2000)),
         ErrorCode::InvalidPicture, "is cut short or damaged"},
        {"a JPEG without its last byte", Write("last.jpg", photo.left(photo.size() - 1)),
         ErrorCode::InvalidPicture, "is cut short or damaged"},
        {"a progressive JPEG cut after its first scans",
         Write("scans.jpg", ProgressiveJpeg(smooth).left(ProgressiveJpeg(smooth).size() / 2)),
         ErrorCode::InvalidPicture, "is cut short or damaged"},
        {"a PNG cut in its pixels", Write("pixels.png", bigPng.left(bigPng.size() / 2)),
         ErrorCode::InvalidPicture, "is cut short or damaged"},
        {"a header announcing 60,000 x 60,000 pixels over 20 x 20",
         Write("huge.png", WithAnnouncedSize(png, 60000, 60000)), ErrorCode::InvalidPicture,
         "has 60000 x 60000 pixels, more than the 268435456 a picture may have"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        try {
            // The result is dropped, since only the exception matters. An exception of another
            // type is not caught here, and gtest reports it as a failure.
            LoadPicture(row.path);
            ADD_FAILURE() << "loaded " << row.path.toStdString();
        } catch (const HostError& error) {
            EXPECT_EQ(row.code, error.Code()) << error.what();
            // Whatever the cause, the message must name the file.
            EXPECT_NE(std::string::npos, std::string(error.what()).find(row.path.toStdString()))
                << error.what();
            EXPECT_NE(std::string::npos, std::string(error.what()).find(row.says)) << error.what();
        }
    }
}

// Pictures above Qt's limit of 128 MiB for an image: a 5,800 x 5,800 PNG (134 MB of pixels),
// and an A4 page scanned at 600 dpi, 4,960 x 7,016. They load whole, at their size.
TEST_F(PictureFileTest, PicturesLargerThanQtsImageLimitLoadWhole) {
    struct Row {
        const char* why;
        int width, height, dpi;
        const char* format;
        int tolerance;  // per channel: JPEG is lossy
        int32_t himetricWidth, himetricHeight;
    };
    // Sizes follow from the rounded densities: 5800 pixels at 11811 per metre are 49106.8, so
    // 49107; 4960 at 23622 per metre are 20997.4, so 20997.
    const std::vector<Row> rows = {
        {"a PNG of 5,800 x 5,800", 5800, 5800, 300, "PNG", 0, 49107, 49107},
        {"an A4 scan at 600 dpi", 4960, 7016, 600, "JPEG", 12, 20997, 29701},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Qt gives its limit in MiB, hence the shift by 20. At 4 bytes a pixel the PNG needs
        // 134,560,000 bytes against 134,217,728 for 128 MiB, so it is only just over; a higher
        // limit would make the test pointless and stops it here.
        ASSERT_GT(int64_t{row.width} * row.height * 4,
                  int64_t{QImageReader::allocationLimit()} << 20)
            << "beyond Qt's own limit";
        // Gradients up and down again along both axes, cheap to encode and to compare.
        const auto colour = [](int x, int y) {
            // Rises from 0 to 255 over 256 steps and falls back over the next 256. It gives 255 at
            // both 255 and 256, and 0 at both 511 and 512, so there is no sharp edge for JPEG to
            // blur.
            const auto wave = [](int t) { return t % 512 < 256 ? t % 256 : 255 - t % 256; };
            return qRgb(wave(x), wave(y), wave((x + y) / 8));
        };
        // Declared outside the block so that the source image, over 130 MB, is freed before the
        // picture is loaded.
        QByteArray file;
        {
            QImage image(row.width, row.height, QImage::Format_RGB32);
            for (int y = 0; y < row.height; ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < row.width; ++x)
                    line[x] = colour(x, y);
            }
            image.setDotsPerMeterX(DotsPerMetre(row.dpi));
            image.setDotsPerMeterY(DotsPerMetre(row.dpi));
            file = Encoded(image, row.format, 80);
        }
        const Picture picture = LoadPicture(Write(QStringLiteral("big.") + row.format, file));
        file.clear();
        EXPECT_EQ(row.himetricWidth, picture.Width());
        EXPECT_EQ(row.himetricHeight, picture.Height());
        const PixelImage& pixels = *picture.Pixels();
        // Fatal, because the sampling below computes its indexes from these sizes.
        ASSERT_EQ(row.width, pixels.widthPixels);
        ASSERT_EQ(row.height, pixels.heightPixels);
        int worst = 0;
        // Samples a sparse grid instead of some 34 million pixels. The last rows read are 5726 of
        // 5800 and 6987 of 7016, close enough to the end to notice a decode that stopped early.
        for (int y = 3; y < row.height; y += 97) {
            for (int x = 5; x < row.width; x += 89) {
                const QRgb expected = colour(x, y);
                const QRgb got = pixels.argb[static_cast<size_t>(y) * row.width + x];
                ASSERT_EQ(0xFF, qAlpha(got));
                // Keeps the largest error over all samples and channels, so a bad decode gives one
                // failure instead of thousands.
                worst = std::max({worst, std::abs(qRed(got) - qRed(expected)),
                                  std::abs(qGreen(got) - qGreen(expected)),
                                  std::abs(qBlue(got) - qBlue(expected))});
            }
        }
        EXPECT_LE(worst, row.tolerance) << "the last rows too: nothing is grey or missing";
    }
}

}  // namespace
}  // namespace impaginatore::testing
