// Pictures loaded by the Qt host: their HIMETRIC size from the file's own resolution, their
// pixels, Qt resources, and the errors for files that are not pictures.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include "host/PictureFile.h"
#include "surface/HostError.h"
#include "tests/host/TestPictures.h"

namespace impaginatore::testing {
namespace {

using host::LoadPicture;

constexpr int DotsPerMetre(double dpi) {
    return static_cast<int>(dpi / 0.0254 + 0.5);
}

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
    const qsizetype type = png.indexOf("pHYs");
    if (type < 4)
        return png;
    return png.remove(type - 4, 4 + 4 + 9 + 4);
}

// The same JPEG with its JFIF density unit set to 0: an aspect ratio, no resolution.
QByteArray JpegWithoutResolution(QByteArray jpeg) {
    if (jpeg.mid(6, 5) != QByteArray("JFIF\0", 5))
        return jpeg;
    jpeg[13] = 0;
    jpeg[14] = 0, jpeg[15] = 1, jpeg[16] = 0, jpeg[17] = 1;
    return jpeg;
}

QImage Grey(const QImage& image) {
    return image.convertToFormat(QImage::Format_Grayscale8);
}

class PictureFileTest : public ::testing::Test {
  protected:
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(PictureFileTest, SizeComesFromTheRecordedResolution) {
    struct Row {
        const char* why;
        QString name;
        QByteArray bytes;
        int32_t width, height;  // HIMETRIC
    };
    const int dpm300 = DotsPerMetre(300);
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
        ASSERT_EQ(row.jpeg, picture.Jpeg() != nullptr);
        if (row.jpeg) {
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
    QImageReader oriented(Write(QStringLiteral("oriented.jpg"), turned));
    oriented.setAutoTransform(true);
    ASSERT_EQ(QSize(20, 30), oriented.read().size()) << "Qt would turn it: the EXIF is read";

    const Picture picture = LoadPicture(Write(QStringLiteral("turned.jpg"), turned));
    const Picture reference = LoadPicture(Write(QStringLiteral("plain.jpg"), plain));
    EXPECT_EQ(30, picture.Pixels()->widthPixels);
    EXPECT_EQ(20, picture.Pixels()->heightPixels);
    EXPECT_EQ(reference.Width(), picture.Width());
    EXPECT_TRUE(reference.Pixels()->argb == picture.Pixels()->argb);
}

TEST_F(PictureFileTest, FilesThatAreNotPicturesRaiseClearErrors) {
    struct Row {
        const char* why;
        QString path;
        ErrorCode code;
    };
    const QByteArray png = Encode(20, 20, "PNG", 3780, 3780);
    const Row rows[] = {
        {"no such file", dir_.filePath(QStringLiteral("missing.png")), ErrorCode::FileNotFound},
        {"text named like a picture", Write(QStringLiteral("notes.png"), "not a picture at all"),
         ErrorCode::InvalidPicture},
        {"an empty file", Write(QStringLiteral("empty.jpg"), QByteArray()),
         ErrorCode::InvalidPicture},
        {"a PNG cut short", Write(QStringLiteral("cut.png"), png.left(40)),
         ErrorCode::InvalidPicture},
        {"a folder", dir_.path(), ErrorCode::InvalidPicture},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        try {
            LoadPicture(row.path);
            ADD_FAILURE() << "loaded " << row.path.toStdString();
        } catch (const HostError& error) {
            EXPECT_EQ(row.code, error.Code()) << error.what();
            EXPECT_NE(std::string::npos, std::string(error.what()).find(row.path.toStdString()))
                << error.what();
        }
    }
}

}  // namespace
}  // namespace impaginatore::testing
