// The JPEG header reader that decides whether a JPEG file can go into a PDF as it is: files of
// Qt's and libjpeg's, and the same with their markers changed one at a time.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pdf/JpegHeader.h"
#include "tests/host/TestPictures.h"

namespace impaginatore::testing {
namespace {

using host::pdf::JpegHeader;
using host::pdf::ReadJpegHeader;

// Where Qt's JPEG file of three components has its frame header: FF C0, length 17.
qsizetype FrameAt(const QByteArray& jpeg) {
    return jpeg.indexOf(QByteArray("\xFF\xC0\x00\x11", 4));
}

QByteArray WithByte(QByteArray jpeg, qsizetype at, char value) {
    jpeg[at] = value;
    return jpeg;
}

// `jpeg` with the byte `offset` bytes into its frame header set to `value`.
QByteArray WithFrameByte(const QByteArray& jpeg, qsizetype offset, char value) {
    return WithByte(jpeg, FrameAt(jpeg) + offset, value);
}

QByteArray WithComponentNames(const QByteArray& jpeg, char a, char b, char c) {
    // The frame header: marker 2, length 2, precision 1, size 4, count 1, then 3 bytes a component.
    return WithFrameByte(WithFrameByte(WithFrameByte(jpeg, 10, a), 13, b), 16, c);
}

QByteArray Inserted(const QByteArray& jpeg, qsizetype at, const QByteArray& bytes) {
    return jpeg.left(at) + bytes + jpeg.mid(at);
}

// An Adobe marker with colour transform `transform`, as libjpeg writes it.
QByteArray AdobeMarker(char transform) {
    // APP14, 14 bytes: "Adobe", version 100, no flags, the transform.
    QByteArray marker("\xFF\xEE\x00\x0E\x41\x64\x6F\x62\x65\x00\x64\x00\x00\x00\x00", 15);
    return marker + transform;
}

QByteArray WithoutJfif(const QByteArray& jpeg) {
    return WithByte(jpeg, 3, '\xFE');  // the JFIF marker after the start becomes a comment
}

TEST(JpegHeader, OnlyFilesThatEveryReaderDecodesAlikeAreTaken) {
    const QImage image = SmoothColours(16, 8);
    const QByteArray qt = Encoded(image, "JPEG", 90);
    ASSERT_EQ(QByteArray("\xFF\xD8\xFF\xE0", 4), qt.left(4)) << "Qt's file starts with JFIF";
    ASSERT_GT(FrameAt(qt), 0);
    const QByteArray rgb = Libjpeg(image, LibjpegFile::kRgb);
    const qsizetype adobe = rgb.indexOf("Adobe");
    ASSERT_GT(adobe, 0);
    const QByteArray ycck = WithByte(rgb, adobe + 11, 2);

    struct Row {
        const char* why;
        QByteArray file;
        std::optional<JpegHeader> header;
    };
    const JpegHeader ycbcr{16, 8, 3, false};
    const JpegHeader asRgb{16, 8, 3, true};
    const Row rows[] = {
        {"Qt's: JFIF, YCbCr", qt, ycbcr},
        {"grey", Encoded(image.convertToFormat(QImage::Format_Grayscale8), "JPEG", 90),
         JpegHeader{16, 8, 1, false}},
        {"extended sequential (SOF1)", WithFrameByte(qt, 1, '\xC1'), ycbcr},
        {"progressive (SOF2)", WithFrameByte(qt, 1, '\xC2'), ycbcr},
        {"fill bytes before a marker", Inserted(qt, FrameAt(qt), "\xFF\xFF"), ycbcr},
        {"lossless (SOF3)", WithFrameByte(qt, 1, '\xC3'), std::nullopt},
        {"arithmetic coded (SOF9)", WithFrameByte(qt, 1, '\xC9'), std::nullopt},
        {"arithmetic coded, as libjpeg writes it", Libjpeg(image, LibjpegFile::kArithmetic),
         std::nullopt},
        {"12-bit samples", WithFrameByte(qt, 4, 12), std::nullopt},
        {"a height given after the first scan (DNL)", WithFrameByte(WithFrameByte(qt, 5, 0), 6, 0),
         std::nullopt},
        {"two frames", Inserted(qt, FrameAt(qt), qt.mid(FrameAt(qt), 19)), std::nullopt},
        {"CMYK", Libjpeg(image, LibjpegFile::kCmyk), std::nullopt},
        {"RGB, by Adobe's marker", rgb, asRgb},
        {"RGB by its components' names alone", WithoutAdobeMarker(rgb), asRgb},
        {"names R, G, B under JFIF, which says YCbCr", WithComponentNames(qt, 'R', 'G', 'B'),
         ycbcr},
        {"no marker and other names: YCbCr, as libjpeg takes it",
         WithComponentNames(WithoutJfif(qt), 7, 8, 9), ycbcr},
        {"JFIF and Adobe's marker agreeing on YCbCr", Inserted(qt, 20, AdobeMarker(1)), ycbcr},
        {"JFIF says YCbCr, Adobe's marker RGB", Libjpeg(image, LibjpegFile::kJfifAndAdobeRgb),
         std::nullopt},
        {"Adobe's YCCK transform on three components", ycck, std::nullopt},
        {"cut short: no end of image", qt.left(qt.size() - 2), std::nullopt},
        {"a marker's length running past the end", qt.left(FrameAt(qt) + 8) + "\xFF\xD9",
         std::nullopt},
        {"a marker's length below its own two bytes", WithByte(qt, 23, 1), std::nullopt},
        {"a PNG", Encoded(image, "PNG"), std::nullopt},
        {"nothing", QByteArray(), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const std::optional<JpegHeader> header = ReadJpegHeader(row.file.toStdString());
        ASSERT_EQ(row.header.has_value(), header.has_value());
        if (!header)
            continue;
        EXPECT_EQ(row.header->width, header->width);
        EXPECT_EQ(row.header->height, header->height);
        EXPECT_EQ(row.header->components, header->components);
        EXPECT_EQ(row.header->rgb, header->rgb);
    }
}

}  // namespace
}  // namespace impaginatore::testing
