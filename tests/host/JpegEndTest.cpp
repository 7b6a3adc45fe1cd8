// Whether a JPEG file runs on to its end-of-image marker: what tells a file cut short, which
// libjpeg decodes without an error, from a whole one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/printing/JpegEnd.h"
#include "tests/host/TestPictures.h"

namespace impaginatore::testing {
namespace {

using host::JpegReachesEnd;

TEST(JpegEnd, OnlyAFileThatReachesItsEndMarkerIsWhole) {
    const QImage smooth = SmoothColours(120, 90);
    struct Row {
        const char* why;
        QByteArray file;
    };
    const std::vector<Row> rows = {
        {"baseline, as Qt writes it", Encoded(smooth, "JPEG", 90)},
        {"grey", Encoded(smooth.convertToFormat(QImage::Format_Grayscale8), "JPEG", 90)},
        {"progressive: several scans, markers between them", ProgressiveJpeg(smooth)},
        {"RGB with Adobe's marker, by libjpeg", Libjpeg(smooth, LibjpegFile::kRgb)},
        {"with an EXIF block", WithExifOrientation(Encoded(smooth, "JPEG", 90), 6)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const std::string file = row.file.toStdString();
        EXPECT_TRUE(JpegReachesEnd(file));
        EXPECT_TRUE(JpegReachesEnd(file + std::string(100, '\0') + "trailing bytes"))
            << "what follows the end is not read";
        // Cut anywhere: in a segment, in a scan's data (where 0xFF bytes are stuffed), between
        // the scans, or just before the last byte of the end marker.
        for (size_t length = 0; length < file.size(); length += length < 700 ? 1 : 97) {
            ASSERT_FALSE(JpegReachesEnd(file.substr(0, length))) << "cut at " << length;
        }
        EXPECT_FALSE(JpegReachesEnd(file.substr(0, file.size() - 1)));
    }
    EXPECT_FALSE(JpegReachesEnd(Encoded(smooth, "PNG").toStdString())) << "not a JPEG";
}

}  // namespace
}  // namespace impaginatore::testing
