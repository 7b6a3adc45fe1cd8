// impagina's pictures sized for the page: a picture wider or taller than the text box is scaled
// down to it keeping its proportions, --picture-width and --picture-height set its size, and a
// length without its unit is refused. Places and sizes are read back from the rendered page, and
// the pixels and JPEG bytes from the PDF's images (pdfimages -list).

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "tests/cli/ToolRun.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

// A4 in points, margins of 2 cm: a text box of 17 x 25.7 cm.
constexpr double kPageWidth = 595.276;
constexpr double kCm = 72 / 2.54;
constexpr double kLeft = 2 * kCm, kRight = kPageWidth - kLeft, kTop = 2 * kCm;
constexpr double kBoxWidth = 17 * kCm, kBoxHeight = 25.7 * kCm;
const QStringList kLayout = {"--margins", "2,2,2,2", "--unit", "cm"};
constexpr double kDpi = 4;      // the page rendered at 4 x 72 dots per inch
constexpr double kSlack = 0.6;  // points: a rendered pixel and the edges' rounding

struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;  // points
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
};

// The red pixels' bounding box on the first page, in points.
Box RedBox(const PdfDocument& pdf) {
    const QImage page = pdf.Render(0, 72 * kDpi);
    int left = page.width(), top = page.height(), right = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return {left / kDpi, top / kDpi, (right + 1) / kDpi, (bottom + 1) / kDpi};
}

// The images of the PDF as pdfimages lists them: width, height and encoding of each.
std::vector<std::string> Images(const QString& pdf) {
    QProcess process;
    process.start("pdfimages", {"-list", pdf});
    EXPECT_TRUE(process.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
    std::vector<std::string> images;
    for (int i = 2; i < lines.size(); ++i) {  // after the heading and its rule
        const QStringList fields = lines[i].split(' ', Qt::SkipEmptyParts);
        if (fields.size() > 8)
            images.push_back((fields[3] + "x" + fields[4] + " " + fields[8]).toStdString());
    }
    return images;
}

class ToolPictureSizeTest : public ::testing::Test {
  protected:
    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    // A red picture of `width` x `height` pixels at `dpi`, as PNG or JPEG.
    void WritePicture(const QString& name, int width, int height, double dpi,
                      const char* format) const {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        ASSERT_TRUE(image.save(Path(name), format));
    }

    ToolResult Run(const QStringList& arguments) const {
        return RunImpagina(arguments, dir_.path());
    }

    QTemporaryDir dir_;
};

TEST_F(ToolPictureSizeTest, PicturesAreSizedAndFittedInsideTheTextBox) {
    WritePicture("wide.png", 2100, 1000, 300, "PNG");  // 17.78 x 8.47 cm
    WritePicture("tall.png", 300, 3543, 300, "PNG");   // 2.54 x 30 cm
    WritePicture("small.png", 600, 300, 300, "PNG");   // 5.08 x 2.54 cm
    WritePicture("wide.jpg", 2100, 1000, 300, "JPEG");
    struct Row {
        const char* why;
        QStringList arguments;
        Box expected;
        std::string image;    // as pdfimages lists it: the pixels are never resampled
        std::string warning;  // on standard error
    };
    const double wideHeight = kBoxWidth * 1000 / 2100;
    const double tallWidth = kBoxHeight * 300 / 3543;
    const std::vector<Row> rows = {
        {"too wide: the text box's width, the height in proportion",
         {"--picture", "wide.png"},
         {kLeft, kTop, kRight, kTop + wideHeight},
         "2100x1000 image",
         ""},
        {"too tall: the text box's height, the width in proportion",
         {"--picture", "tall.png"},
         {kLeft, kTop, kLeft + tallWidth, kTop + kBoxHeight},
         "300x3543 image",
         ""},
        {"small enough: its own size, placed by --align",
         {"--picture", "small.png", "--align", "right"},
         {kRight - 600 / 300.0 * 72, kTop, kRight, kTop + 72},
         "600x300 image",
         ""},
        {"a JPEG keeps its bytes at its new size",
         {"--picture", "wide.jpg"},
         {kLeft, kTop, kRight, kTop + wideHeight},
         "2100x1000 jpeg",
         ""},
        {"a width asked for: the height follows",
         {"--picture", "wide.png", "--picture-width", "5cm"},
         {kLeft, kTop, kLeft + 5 * kCm, kTop + 5 * kCm * 1000 / 2100},
         "2100x1000 image",
         ""},
        {"a height asked for: the width follows",
         {"--picture", "small.png", "--picture-height", "72pt"},
         {kLeft, kTop, kLeft + 144, kTop + 72},
         "600x300 image",
         ""},
        {"both asked for: exactly that size",
         {"--picture", "wide.png", "--picture-width", "40mm", "--picture-height", "2in"},
         {kLeft, kTop, kLeft + 4 * kCm, kTop + 144},
         "2100x1000 image",
         ""},
        {"a width larger than the box is scaled down, with a warning",
         {"--picture", "small.png", "--picture-width", "34cm"},
         {kLeft, kTop, kRight, kTop + kBoxWidth / 2},
         "600x300 image",
         "impagina: --picture-width: the picture does not fit the text box (17.0 x 25.7 cm); "
         "printed at 17.0 x 8.5 cm\n"},
        {"beside the text: at most the text box's width, at the top right",
         {"--picture-beside", "wide.png"},
         {kLeft, kTop, kRight, kTop + wideHeight},
         "2100x1000 image",
         ""},
        {"beside the text, small: at the top right at its size",
         {"--picture-beside", "small.png", "--picture-width", "3cm"},
         {kRight - 3 * kCm, kTop, kRight, kTop + 1.5 * kCm},
         "600x300 image",
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const ToolResult result = Run(kLayout + row.arguments + QStringList{"-o", "out.pdf", "-"});
        ASSERT_EQ(0, result.status) << result.err;
        EXPECT_EQ(row.warning, result.err);
        const PdfDocument pdf(Path("out.pdf"));
        const Box box = RedBox(pdf);
        EXPECT_NEAR(row.expected.left, box.left, kSlack);
        EXPECT_NEAR(row.expected.top, box.top, kSlack);
        EXPECT_NEAR(row.expected.right, box.right, kSlack);
        EXPECT_NEAR(row.expected.bottom, box.bottom, kSlack);
        EXPECT_EQ(std::vector<std::string>{row.image}, Images(Path("out.pdf")));
        ASSERT_TRUE(QFile::remove(Path("out.pdf")));
    }
}

TEST_F(ToolPictureSizeTest, TextBesideAPictureAsWideAsTheBoxGoesBelowIt) {
    WritePicture("wide.png", 2100, 1000, 300, "PNG");
    const QByteArray text = "first words of the text\nand more of them\n";
    QStringList arguments = kLayout + QStringList{"--picture-beside", "wide.png", "-o", "out.pdf"};
    const ToolResult result = RunImpagina(arguments << "-", dir_.path(), text);
    ASSERT_EQ(0, result.status) << result.err;
    const PdfDocument pdf(Path("out.pdf"));
    const std::vector<PdfLine> lines = pdf.Lines(0);
    ASSERT_EQ(2u, lines.size());
    EXPECT_GE(lines[0].top, kTop + kBoxWidth * 1000 / 2100 - kSlack) << "below the picture";
    EXPECT_EQ("first", lines[0].words.front().text);
    EXPECT_EQ("them", lines[1].words.back().text);
}

TEST_F(ToolPictureSizeTest, ALengthWithoutItsUnitIsAUsageError) {
    WritePicture("wide.png", 2100, 1000, 300, "PNG");
    for (const char* length : {"5", "5 px", "-1cm", "0mm", "cm", "5cms"}) {
        SCOPED_TRACE(length);
        const ToolResult result =
            Run({"--picture", "wide.png", "--picture-width", length, "-o", "out.pdf", "-"});
        EXPECT_EQ(2, result.status);
        EXPECT_EQ("impagina: --picture-width: '" + std::string(length) +
                      "' is not a length (a number more than 0 with its unit: cm, mm, in or "
                      "pt)\n",
                  result.err);
        EXPECT_FALSE(QFile::exists(Path("out.pdf")));
    }
}

}  // namespace
}  // namespace impaginatore::testing
