// Pictures in the printers' PDF files. A JPEG file that every reader decodes as Qt does travels
// as its own bytes; any other picture as its samples, grey when every pixel is grey, indexes
// into a palette when it has few colours, with a soft mask of its alpha when it is not opaque.
// Each is printed at four rendered pixels a picture pixel and read back with poppler, which must
// draw every pixel as the picture holds it, over white paper.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/printing/PdfFilePrinter.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PdfDocument.h"
#include "tests/host/PdfFileChecks.h"
#include "tests/host/TestPictures.h"

namespace impaginatore::testing {
namespace {

constexpr double kDpi = 96;
constexpr int kScale = 4;                          // rendered pixels a picture pixel
constexpr double kHimetricPerPixel = 2540.0 / 24;  // shown at 24 dpi: 4 pixels at 96
constexpr float kAt = 1440;                        // twips from the sheet's corner: 96 pixels

// `picture` shown at 24 dpi, its JPEG file kept.
Picture AtTestScale(const Picture& picture) {
    const PixelImage& pixels = *picture.Pixels();
    return Picture(
        picture.Pixels(), static_cast<int32_t>(std::lround(pixels.widthPixels * kHimetricPerPixel)),
        static_cast<int32_t>(std::lround(pixels.heightPixels * kHimetricPerPixel)), picture.Jpeg());
}

// The largest difference in any channel between the page, rendered at kDpi, and the picture's
// pixels over white, each pixel read at the middle of its square.
int LargestDifference(const QImage& page, const PixelImage& pixels) {
    int largest = 0;
    for (int y = 0; y < pixels.heightPixels; ++y) {
        for (int x = 0; x < pixels.widthPixels; ++x) {
            const uint32_t argb = pixels.argb[static_cast<size_t>(y * pixels.widthPixels + x)];
            const int alpha = qAlpha(argb);
            const QRgb drawn =
                page.pixel(96 + kScale * x + kScale / 2, 96 + kScale * y + kScale / 2);
            const int wanted[] = {qRed(argb), qGreen(argb), qBlue(argb)};
            const int got[] = {qRed(drawn), qGreen(drawn), qBlue(drawn)};
            for (int c = 0; c < 3; ++c) {
                const int over = (wanted[c] * alpha + 255 * (255 - alpha) + 127) / 255;
                largest = std::max(largest, std::abs(over - got[c]));
            }
        }
    }
    return largest;
}

QImage Grey(const QImage& image) {
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// A picture of `colours` colours, none of them grey, in turn along the rows.
QImage Palette(int colours) {
    QImage image(64, 48, QImage::Format_RGB32);
    for (int i = 0; i < image.width() * image.height(); ++i) {
        const int index = i % colours;
        image.setPixel(i % image.width(), i / image.width(),
                       qRgb(index % 256, 50 + 100 * (index / 256), 200));
    }
    return image;
}

// Grey levels with nothing for deflate to find, the same on every machine.
QImage GreyNoise() {
    QImage image(64, 48, QImage::Format_Grayscale8);
    uint32_t state = 12345;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            image.scanLine(y)[x] = static_cast<uchar>(state >> 24);
        }
    }
    return image;
}

// `image` with alpha running from clear to opaque along each row.
QImage WithAlpha(const QImage& image) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QRgb pixel = out.pixel(x, y);
            const int alpha = std::min(255, x * 255 / (out.width() - 1));
            out.setPixel(x, y, qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), alpha));
        }
    }
    return out;
}

QImage WithPixel(QImage image, int x, int y, QRgb argb) {
    image = image.convertToFormat(QImage::Format_ARGB32);
    image.setPixel(x, y, argb);
    return image;
}

QImage OnePixel() {
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(qRgb(0x33, 0x66, 0x99));
    return image;
}

struct PictureRow {
    const char* why;
    QByteArray file;
    const char* suffix;
    bool carried;             // the file itself is the image's data, as /DCTDecode
    const char* colourSpace;  // how its /ColorSpace entry starts ("": any)
    const char* has = "";     // another entry it holds
    const char* lacks = "";   // an entry it has not
    bool masked = false;
};

std::vector<PictureRow> PictureRows() {
    const QImage smooth = SmoothColours(64, 48);
    const QByteArray jpeg = Encoded(smooth, "JPEG", 90);
    const QByteArray rgbJpeg = Libjpeg(smooth, LibjpegFile::kRgb);
    return {
        {"a JPEG in YCbCr, as Qt and cameras write them", jpeg, ".jpg", true, "/DeviceRGB",
         "/DecodeParms<</ColorTransform 1>>"},
        {"a grey JPEG", Encoded(Grey(smooth), "JPEG", 90), ".jpg", true, "/DeviceGray", "",
         "/ColorTransform"},
        {"a progressive JPEG", ProgressiveJpeg(smooth), ".jpg", true, "/DeviceRGB"},
        {"a JPEG in RGB, which Adobe's marker says", rgbJpeg, ".jpg", true, "/DeviceRGB",
         "/DecodeParms<</ColorTransform 0>>"},
        {"a JPEG in RGB that only its components' names say: readers must be told",
         WithoutAdobeMarker(rgbJpeg), ".jpg", true, "/DeviceRGB",
         "/DecodeParms<</ColorTransform 0>>"},
        {"a JPEG whose EXIF says to turn it: the picture is as stored, and so is the file",
         WithExifOrientation(jpeg, 3), ".jpg", true, "/DeviceRGB"},
        {"a CMYK JPEG: its samples, as Qt reads its colours", Libjpeg(smooth, LibjpegFile::kCmyk),
         ".jpg", false, "/DeviceRGB"},
        {"an arithmetic-coded JPEG, which not every reader decodes",
         Libjpeg(smooth, LibjpegFile::kArithmetic), ".jpg", false, "/DeviceRGB"},
        {"a JPEG whose markers disagree: Qt reads it as YCbCr, readers as RGB",
         Libjpeg(smooth, LibjpegFile::kJfifAndAdobeRgb), ".jpg", false, "/DeviceRGB"},
        {"a PNG of thousands of colours: gradients, predicted", Encoded(smooth, "PNG"), ".png",
         false, "/DeviceRGB", "/Predictor 15/Colors 3/Columns 64"},
        {"a grey PNG stays grey", Encoded(Grey(smooth), "PNG"), ".png", false, "/DeviceGray",
         "/Predictor 15/Colors 1/Columns 64"},
        {"grey noise: its differences deflate no smaller, so its rows go as they are",
         Encoded(GreyNoise(), "PNG"), ".png", false, "/DeviceGray", "", "/DecodeParms"},
        {"grey but for one pixel", Encoded(WithPixel(Grey(smooth), 5, 5, 0xFF0A0B0A), "PNG"),
         ".png", false, "", "", "/DeviceGray"},
        {"256 colours: indexes into a palette", Encoded(Palette(256), "PNG"), ".png", false,
         "[/Indexed/DeviceRGB 255<"},
        {"257 colours: more than an index names", Encoded(Palette(257), "PNG"), ".png", false,
         "/DeviceRGB"},
        {"one pixel", Encoded(OnePixel(), "PNG"), ".png", false, "[/Indexed/DeviceRGB 0<336699>]"},
        {"a column of one pixel", Encoded(Grey(smooth.copy(0, 0, 1, 48)), "PNG"), ".png", false,
         "/DeviceGray"},
        {"alpha: a grey soft mask", Encoded(WithAlpha(smooth), "PNG"), ".png", false, "/DeviceRGB",
         "", "", true},
        {"grey with alpha", Encoded(WithAlpha(Grey(smooth)), "PNG"), ".png", false, "/DeviceGray",
         "", "", true},
        {"few colours with alpha", Encoded(WithAlpha(Palette(40)), "PNG"), ".png", false,
         "[/Indexed/DeviceRGB 39<", "", "", true},
        {"an alpha channel opaque throughout: no mask",
         Encoded(smooth.convertToFormat(QImage::Format_ARGB32), "PNG"), ".png", false,
         "/DeviceRGB"},
        {"one pixel not quite opaque: a mask",
         Encoded(WithPixel(smooth, 63, 47, qRgba(0, 0, 0, 254)), "PNG"), ".png", false,
         "/DeviceRGB", "", "", true},
    };
}

TEST(PdfPicture, EachPictureTakesItsFormAndDrawsAsItsPixels) {
    ScopedPdfFolder folder;
    for (const PictureRow& row : PictureRows()) {
        SCOPED_TRACE(row.why);
        const Picture loaded = LoadedFrom(row.file, row.suffix);
        ASSERT_FALSE(loaded.IsEmpty());
        const QString path = QDir(folder.Path()).filePath(QStringLiteral("picture.pdf"));
        {
            host::PdfFilePrinter printer;
            printer.SetOutputFile(path);
            printer.PaintPicture(AtTestScale(loaded), kAt, kAt);
            printer.EndDoc();
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        std::vector<PdfStream> images;
        for (PdfStream& stream : StreamsOf(file.readAll().toStdString())) {
            if (stream.dictionary.find("/Subtype/Image") != std::string::npos)
                images.push_back(std::move(stream));
        }
        ASSERT_EQ(row.masked ? 2u : 1u, images.size());
        const auto picture = std::find_if(images.begin(), images.end(), [&](const PdfStream& s) {
            return !row.masked || s.dictionary.find("/SMask ") != std::string::npos;
        });
        ASSERT_NE(images.end(), picture);
        const std::string& dictionary = picture->dictionary;
        if (row.carried) {
            EXPECT_NE(std::string::npos, dictionary.find("/Filter/DCTDecode")) << dictionary;
            EXPECT_TRUE(picture->data == row.file.toStdString()) << "the file's very bytes";
        } else {
            EXPECT_EQ(std::string::npos, dictionary.find("/DCTDecode")) << dictionary;
        }
        if (*row.colourSpace) {
            EXPECT_NE(std::string::npos,
                      dictionary.find(std::string("/ColorSpace") + row.colourSpace))
                << dictionary;
        }
        if (*row.has) {
            EXPECT_NE(std::string::npos, dictionary.find(row.has)) << dictionary;
        }
        if (*row.lacks) {
            EXPECT_EQ(std::string::npos, dictionary.find(row.lacks)) << dictionary;
        }
        if (row.masked) {
            const PdfStream& mask = images[picture == images.begin() ? 1 : 0];
            EXPECT_NE(std::string::npos, mask.dictionary.find("/ColorSpace/DeviceGray"))
                << mask.dictionary;
        }

        PopplerErrors errors;
        const QImage page = PdfDocument(path).Render(0, kDpi);
        EXPECT_LE(LargestDifference(page, *loaded.Pixels()), 1) << "compositing over white rounds";
        EXPECT_TRUE(errors.Messages().empty()) << errors.Messages().front();
        EXPECT_TRUE(QpdfFindsNoErrors(path));
    }
}

// A photograph of some 105 KB makes a file of its size, not of its pixels (2 MB of samples).
TEST(PdfPicture, APhotographKeepsItsFileSize) {
    QImage photograph(960, 720, QImage::Format_RGB32);
    uint32_t state = 7;
    for (int y = 0; y < photograph.height(); ++y) {
        for (int x = 0; x < photograph.width(); ++x) {
            int channels[] = {128 + int(90 * std::sin(x * 0.013 + y * 0.007)),
                              128 + int(80 * std::cos(y * 0.011 - x * 0.004)),
                              100 + int(60 * std::sin((x + y) * 0.009))};
            for (int& channel : channels) {
                state = state * 1664525u + 1013904223u;
                // Noise of -6 to 6.
                channel = std::clamp(channel + int((state >> 24) % 13) - 6, 0, 255);
            }
            photograph.setPixel(x, y, qRgb(channels[0], channels[1], channels[2]));
        }
    }
    const QByteArray jpeg = Encoded(photograph, "JPEG", 90);
    ASSERT_GE(jpeg.size(), 100 * 1024);
    ASSERT_LE(jpeg.size(), 115 * 1024);

    ScopedPdfFolder folder;
    const QString path = QDir(folder.Path()).filePath(QStringLiteral("photograph.pdf"));
    host::PdfFilePrinter printer;
    printer.SetOutputFile(path);
    printer.Print(U"A photograph");
    printer.PaintPicture(LoadedFrom(jpeg, ".jpg"), 0, 400);
    printer.EndDoc();
    EXPECT_LE(QFileInfo(path).size(), 130 * 1024) << "a JPEG of " << jpeg.size() << " bytes";
}

}  // namespace
}  // namespace impaginatore::testing
