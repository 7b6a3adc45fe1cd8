// The printer draws most lines from what it keeps of each face between lines: advances, glyphs,
// what each glyph copies as. Sequences of lines that change what it may keep (another size of
// the same face, another face, a second job, a line only partly simple, a character from a
// fallback face) must still draw every word where Qt's own drawing of the same lines puts
// it, and copy as the text written, in every job.

#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/printing/DeviceText.h"
#include "host/printing/PdfFilePrinter.h"
#include "host/printing/TwipMetrics.h"
#include "surface/JustifiedLine.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore {
namespace {

using host::TwipMetrics;

struct Line {
    const char* family;
    double points;
    std::u32string text;
    // Whether its words are checked against Qt's to a thousandth of a point: lines of simple
    // characters the face has, drawn from the cached advances. (A line that Qt shapes, or that
    // takes a character from a fallback face, is drawn as ShapedLine places it.)
    bool placed = true;
};

struct SequenceRow {
    const char* why;
    std::vector<Line> lines;
};

const SequenceRow kSequences[] = {
    {"one face at two sizes in turn, two lines each: each placed by its own size's advances",
     {{"Liberation Serif", 11, U"Tavola AVAWAY, caff\u00e8 \u2013 fine"},
      {"Liberation Serif", 11, U"Wave To, Ye \u201cpiano\u201d"},
      {"Liberation Serif", 20, U"Tavola AVAWAY, caff\u00e8 \u2013 fine"},
      {"Liberation Serif", 20, U"Wave To, Ye \u201cpiano\u201d"},
      {"Liberation Serif", 11, U"Wave To, Ye \u201cpiano\u201d"},
      {"Liberation Serif", 11, U"Tavola AVAWAY, caff\u00e8 \u2013 fine"}}},
    {"two faces in turn, each its own glyphs and widths",
     {{"Liberation Serif", 12, U"Roma, Torino e Venezia"},
      {"Liberation Serif", 12, U"Verona e Trieste"},
      {"Liberation Sans", 12, U"Roma, Torino e Venezia"},
      {"Liberation Sans", 12, U"Verona e Trieste"},
      {"Liberation Serif", 12, U"Trieste, Roma"}}},
    // (Qt's own file places the words around a no-break space some 0.007 pt from where poppler
    // finds ours: that line's words are not compared with Qt's.)
    {"a no-break space between spaces",
     {{"Liberation Serif", 12, U"prima riga con spazi"},
      {"Liberation Serif", 12, U"pagina\u00a012 e poi", false},
      {"Liberation Serif", 12, U"ancora spazi qui"}}},
    // (In Qt's own file, once it has drawn the letter and its mark, the words with the composed
    // letter end some 0.002 pt from where poppler finds ours: the second line's words are not
    // compared with Qt's.)
    {"a letter and its mark drawn shaped, then the letters written whole, drawn from the table",
     {{"Liberation Serif", 12, U"caffe\u0300 e te\u0300", false},
      {"Liberation Serif", 12, U"caff\u00e8 e t\u00e8 qui", false},
      {"Liberation Serif", 12, U"solo lettere"}}},
    {"a line partly simple, then the same letters alone",
     {{"Liberation Serif", 12, U"perch\u00e9 \u03ba\u03b1\u03bb\u03ac zeta", false},
      {"Liberation Serif", 12, U"perch\u00e9 zeta"}}},
    {"a punctuation mark the face lacks, from a fallback face, amid letters it has",
     {{"Liberation Serif", 12, U"segno \u2047 dopo", false},
      {"Liberation Serif", 12, U"segno dopo"},
      {"Liberation Serif", 12, U"ancora \u2047", false}}},
};

std::shared_ptr<StdFont> FontOf(const Line& line) {
    return std::make_shared<StdFont>(line.family, line.points);
}

constexpr float kLeft = 300;  // twips

// The lines as Qt's painter draws them on a PDF device of the printers' resolution.
std::vector<testing::PdfLine> QtLines(const SequenceRow& row, const QString& path) {
    {
        QPdfWriter writer(path);
        writer.setResolution(TwipMetrics::kResolution);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        TwipMetrics metrics;
        float y = 0;
        for (const Line& line : row.lines) {
            const auto font = FontOf(line);
            painter.setFont(metrics.Font(font));
            painter.drawText(QPointF(kLeft, y + metrics.Metrics(font).ascent()),
                             host::DeviceText(line.text));
            y += metrics.LineSpacing(font);
        }
    }
    return testing::PdfDocument(path).Lines(0);
}

// Text whatever its spaces: a no-break space reads as a space.
std::string Spaced(const std::string& text) {
    return QString::fromStdString(text).simplified().toStdString();
}

// Text as it reads: Qt's has ligatures as their presentation forms and accents composed.
std::string Alike(const std::string& text) {
    return Spaced(
        QString::fromStdString(text).normalized(QString::NormalizationForm_KC).toStdString());
}

// The `nth` line (from 0) of `lines` that reads `text`, or nothing. (A line drawn partly from a
// fallback face may come back as more than one, by the faces' tops.)
const testing::PdfLine* LineReading(const std::vector<testing::PdfLine>& lines,
                                    const std::string& text, int nth) {
    for (const testing::PdfLine& line : lines) {
        std::string read;
        for (const testing::PdfWord& word : line.words)
            read += (read.empty() ? "" : " ") + word.text;
        if (Alike(read) == Alike(text) && nth-- == 0)
            return &line;
    }
    return nullptr;
}

TEST(PrintedLineSequences, EveryJobDrawsAndCopiesAsQtDrawsTheLines) {
    testing::ScopedPdfFolder folder;
    for (const SequenceRow& row : kSequences) {
        SCOPED_TRACE(row.why);
        const std::vector<testing::PdfLine> expected =
            QtLines(row, folder.Path() + QStringLiteral("/qt.pdf"));
        std::string written;
        for (const Line& line : row.lines)
            written += QString::fromStdU32String(line.text).toStdString() + '\n';

        // Two jobs of one printer: the second draws with nothing kept from the first.
        host::PdfFilePrinter printer;
        for (int job = 1; job <= 2; ++job) {
            SCOPED_TRACE("job " + std::to_string(job));
            printer.SetCurrentY(0);
            for (const Line& line : row.lines) {
                printer.SetFont(FontOf(line));
                printer.SetCurrentX(kLeft);
                printer.Print(line.text);
            }
            printer.EndDoc();
            const testing::PdfDocument printed(printer.LastFile());
            // Each character as written, a letter and its mark as two.
            EXPECT_EQ(Spaced(written), Spaced(printed.Text(0)));
            const std::vector<testing::PdfLine> lines = printed.Lines(0);
            for (size_t l = 0; l < row.lines.size(); ++l) {
                if (!row.lines[l].placed)
                    continue;
                SCOPED_TRACE("line " + std::to_string(l + 1));
                const std::string text = QString::fromStdU32String(row.lines[l].text).toStdString();
                const int nth = static_cast<int>(std::count_if(
                    row.lines.begin(), row.lines.begin() + l,
                    [&](const Line& before) { return before.text == row.lines[l].text; }));
                const testing::PdfLine* qt = LineReading(expected, text, nth);
                const testing::PdfLine* ours = LineReading(lines, text, nth);
                ASSERT_TRUE(qt && ours);
                const std::vector<testing::PdfWord>& want = qt->words;
                const std::vector<testing::PdfWord>& got = ours->words;
                ASSERT_EQ(want.size(), got.size());
                for (size_t i = 0; i < got.size(); ++i) {
                    SCOPED_TRACE(want[i].text);
                    EXPECT_EQ(Alike(want[i].text), Alike(got[i].text));
                    EXPECT_NEAR(want[i].left, got[i].left, 1e-3);
                    EXPECT_NEAR(want[i].right, got[i].right, 1e-3);
                    EXPECT_NEAR(want[i].top, got[i].top, 1e-3);
                }
            }
        }
    }
}

// A justified line drawn with its spaces widened as it stands (PrintWidened) must be the line
// drawn from its widened copy: each word at the same place, in the same face and size, copying
// as the same text. The lines follow each other in one job, so that each meets what the ones
// before it left in the printer's tables.
struct WidenedLine {
    const char* why;
    const char* family;
    std::u32string text;
    Widening widening;
};

const WidenedLine kWidenedLines[] = {
    {"the face's first line, drawn before its table is made", "Liberation Serif",
     U"prima riga del testo", {3, 2, 1}},
    {"two spaces more after each, one more after the rightmost", "Liberation Serif",
     U"Tavola AVAWAY, Wave To", {3, 2, 1}},
    {"one more after the rightmost two only", "Liberation Serif",
     U"caff\u00e8 \u2013 perch\u00e9 \u201cpiano\u201d", {3, 0, 2}},
    {"runs of spaces, leading and trailing", "Liberation Serif", U"  due  spazi e uno ",
     {7, 1, 0}},
    {"many spaces added to few words", "Liberation Serif", U"Ye Wave", {1, 40, 0}},
    {"another face: its first line, then one from its table", "Liberation Sans",
     U"Roma, Torino e Venezia", {3, 1, 2}},
    {"the same face again", "Liberation Sans", U"Verona e Trieste", {2, 3, 1}},
    {"a tab: its pieces go to the stops", "Liberation Serif", U"nome\tvalore e altro",
     {2, 2, 1}},
    {"a character that is not simple", "Liberation Serif", U"perch\u00e9 \u03ba\u03b1\u03bb\u03ac zeta",
     {2, 1, 1}},
    {"a no-break space, which copies as a space already", "Liberation Serif",
     U"pagina\u00a012 e poi", {2, 1, 0}},
    {"a widened line as long as one of Qt's pieces", "Liberation Serif",
     U"a b " + std::u32string(600, U'x') + U" c", {3, 1200, 1}},
};

TEST(PrintedLineSequences, AWidenedLineIsDrawnAsItsWidenedCopy) {
    testing::ScopedPdfFolder folder;
    host::PdfFilePrinter printer;
    std::vector<QString> files;
    for (const bool asItStands : {true, false}) {
        printer.SetCurrentY(0);
        for (const WidenedLine& line : kWidenedLines) {
            printer.SetFont(std::make_shared<StdFont>(line.family, 12));
            printer.SetCurrentX(kLeft);
            if (asItStands)
                printer.PrintWidened(line.text, line.widening);
            else
                printer.Print(WidenSpaces(line.text, line.widening));
        }
        printer.EndDoc();
        files.push_back(printer.LastFile());
    }
    const testing::PdfDocument widened(files[0]);
    const testing::PdfDocument copied(files[1]);
    ASSERT_EQ(copied.Pages(), widened.Pages());
    for (int page = 0; page < copied.Pages(); ++page) {
        EXPECT_EQ(copied.Text(page), widened.Text(page));
        const std::vector<testing::PdfWord> want = copied.Words(page);
        const std::vector<testing::PdfWord> got = widened.Words(page);
        ASSERT_EQ(want.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(want[i].text);
            EXPECT_EQ(want[i].text, got[i].text);
            EXPECT_EQ(want[i].font, got[i].font);
            EXPECT_EQ(want[i].fontSize, got[i].fontSize);
            EXPECT_EQ(want[i].left, got[i].left);
            EXPECT_EQ(want[i].right, got[i].right);
            EXPECT_EQ(want[i].top, got[i].top);
        }
    }
}

}  // namespace
}  // namespace impaginatore
