// A line that takes characters from more than one face lists its faces in the order their
// glyphs first stand on the line, from the left: the PDF's fonts are named and written in that
// order, so the same job gives the same file in every run (Qt gathers a line's glyphs by face in
// a hash whose order changes from one process to the next, and from one set of faces to
// another).

#include <gtest/gtest.h>

#include <QFont>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <vector>

#include "host/printing/TwipMetrics.h"
#include "pdf/ShapedLine.h"

namespace impaginatore {
namespace {

using host::pdf::ShapedLine;

struct FacesRow {
    const char* why;
    const char16_t* text;
    int faces;  // at least
};

// U+2047 and U+2603 are in no Liberation face: they come from the fallbacks. Rows in both
// orders, so that whatever order the hash gives two faces, one of the rows would catch it.
const FacesRow kRows[] = {
    {"the font's own letters first, then a fallback's mark", u"ab\u2047cd", 2},
    {"a fallback's mark first, then the font's own letters", u"\u2047abcd", 2},
    {"two fallbacks' characters, then the font's letters", u"\u2603\u2047ab", 2},
    {"the font's letters, then two fallbacks' characters", u"ab\u2047\u2603", 2},
    {"words apart, a fallback first", u"\u2603 ab \u2047 cd", 2},
};

TEST(ShapedLineFaces, FacesComeInTheOrderOfTheirFirstGlyphsFromTheLeft) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QPdfWriter device(folder.filePath(QStringLiteral("device.pdf")));
    device.setResolution(host::TwipMetrics::kResolution);
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPointSizeF(12);
    for (const FacesRow& row : kRows) {
        SCOPED_TRACE(row.why);
        const ShapedLine line(QString::fromUtf16(row.text), font, &device);
        ASSERT_GE(static_cast<int>(line.Faces().size()), row.faces);
        // Each face's leftmost glyph, by face.
        std::vector<qreal> leftmost(line.Faces().size(), 1e30);
        for (const host::pdf::LineGlyph& glyph : line.Glyphs()) {
            qreal& left = leftmost[static_cast<size_t>(glyph.face)];
            left = std::min(left, glyph.position.x());
        }
        for (size_t face = 1; face < leftmost.size(); ++face) {
            EXPECT_LT(leftmost[face - 1], leftmost[face])
                << "face " << face - 1 << " ("
                << line.Faces()[face - 1].familyName().toStdString() << ") and face " << face
                << " (" << line.Faces()[face].familyName().toStdString() << ")";
        }
    }
}

}  // namespace
}  // namespace impaginatore
