// The printers' PDF files against Qt's own drawing of the same job: each job of the table is
// printed through the PDF printer and drawn again with QPainter on a QPdfWriter (drawText,
// drawImage), both rendered by poppler and compared pixel by pixel. Equal pictures show that the
// fonts are embedded whole enough (subsets, composite glyphs, fallback faces), that every glyph,
// bar and picture sits where Qt puts it, in its colour and on a page of the same size. The text
// read back shows that it stays selectable, and the files are checked for their structure.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <memory>
#include <string>

#include "host/printing/DeviceText.h"
#include "host/printing/PdfFilePrinter.h"
#include "host/printing/SurfacePainting.h"
#include "host/printing/TwipMetrics.h"
#include "pdf/PdfJob.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PdfDocument.h"
#include "tests/host/PdfFileChecks.h"
#include "tests/host/TestPictures.h"

namespace impaginatore::testing {
namespace {

using host::TwipMetrics;

constexpr double kDpi = 200;  // one pixel is 7.2 twips
constexpr int kInkFloor = 200;

struct JobRow {
    const char* why;
    const char* family;
    double points;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int32_t colour = 0;
    int16_t orientation = 1;
    bool picture = false;
    // One Print per line.
    std::u32string text;
    // Ink pixels one side may have that the other lacks: the edges of a glyph rasterised a
    // hair apart. An accent, bar or glyph missing or a pixel off is many more.
    int tolerance = 6;
    // Compared with Qt's drawing on screen rather than in its PDF files, where Qt draws these
    // wrong: colour glyphs (left out) and a variable face's instances (the default's outlines).
    bool onScreen = false;
};

const JobRow kJobs[] = {
    {"the benchmark's face: kerned pairs as TJ adjustments", "Liberation Serif", 11, false, false,
     false, false, 0, 1, false,
     U"To Wa Ye AVAWAY fluffy office\nPerch\u00e9 citt\u00e0 "
     U"\u00ab\u201cvirgolette\u201d\u00bb \u2013 1234567890"},
    {"a bold sans face", "Liberation Sans", 14, true, false, false, false, 0, 1, false,
     U"Bold WAVE Typography, 0.5 \u20ac"},
    {"an italic face without kerning", "Liberation Mono", 10, false, true, false, false, 0, 1,
     false, U"monospaced italic {code} <tags> & 100%"},
    {"accented capitals: composite glyphs whose parts are not drawn alone", "Liberation Serif", 20,
     true, true, false, false, 0, 1, false,
     U"\u00c0\u00c9\u00ce\u00d5\u00dc \u00c7\u00d1 \u0174\u0176 \u01fa\u01fc"},
    {"Greek and Cyrillic, shaped by Qt in the face itself", "Liberation Sans", 12, false, false,
     false, false, 0, 1, false,
     U"\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1 \u03ba\u03cc\u03c3\u03bc\u03b5\n"
     U"\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440"},
    {"combining marks, composed by the shaper", "Liberation Serif", 16, false, false, false, false,
     0, 1, false, U"e\u0301te\u0301 o\u0308\u0301n\u0303o"},
    {"Arabic, right to left from a fallback face", "Liberation Serif", 16, false, false, false,
     false, 0, 1, false,
     U"\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 \u0644\u0627"},
    {"Hebrew with points, right to left", "DejaVu Sans", 14, false, false, false, false, 0, 1,
     false, U"\u05e9\u05b8\u05c1\u05dc\u05d5\u05b9\u05dd \u05e2\u05d5\u05dc\u05dd"},
    {"characters no face has (Ol Chiki): the face's box, their text over it", "Liberation Serif",
     14, false, false, false, false, 0, 1, false, U"\u1c5a\u1c65\u1c5f ok"},
    {"an emoji from a fallback face's outlines (DejaVu Sans)", "Liberation Serif", 14, false, false,
     false, false, 0, 1, false, U"smile \U0001F600"},
    {"Chinese from a fallback face: CFF in a font collection", "Liberation Serif", 14, false, false,
     false, false, 0, 1, false, U"\u4e2d\u6587 \u6c49\u5b57"},
    {"a variable face at its default instance", "Inter", 13, false, false, false, false, 0, 1,
     false, U"Variable outlines 0123"},
    {"a face whose licence forbids embedding: drawn as outlines, its text invisible over them",
     "Impaginatore Restricted", 14, false, false, false, false, 0, 1, false, U"Licence, 42"},
    {"a variable face's bold instance: its own outlines and advances", "Inter", 13, true, false,
     false, false, 0, 1, false, U"Caff\u00e8 della volpe, \u03ba\u03b1\u03c6\u03ad", 6, true},
    {"a face with CFF2 outlines: embedded as TrueType made from them", "Impaginatore CFF2", 14,
     false, false, false, false, 0, 1, false, U"Second format outlines"},
    {"colour emoji: pictures, their text invisible over them", "Noto Color Emoji", 14, false, false,
     false, false, 0, 1, false, U"\U0001F389\U0001F44D\U0001F3FD \u2764\uFE0F", 6, true},
    {"underline and strike-out in colour", "Liberation Sans", 13, false, false, true, true,
     0x2040C0, 1, false, U"underlined and struck out\nagain, with \u03b1\u03b2\u03b3"},
    {"CFF outlines, embedded as they are", "C059", 15, false, false, false, false, 0x008000, 1,
     false, U"Quick brown fox, caf\u00e9 na\u00efve"},
    {"a Type 1 face (no font tables): embedded as TrueType made from its outlines", "Nimbus Sans",
     12, false, false, false, false, 0, 1, false, U"Type one outlines"},
    {"bold and italic that the only face lacks: emboldened and slanted", "DejaVu Math TeX Gyre", 14,
     true, true, false, false, 0, 1, false, U"Synthetic bold italic"},
    {"a landscape page with a picture that has alpha", "Liberation Serif", 12, false, false, false,
     false, 0xFF, 2, true, U"picture below"},
};

// A 4 x 2 block picture whose right half is half transparent and whose corner is clear.
Picture PictureWithAlpha() {
    Picture picture = ColourBlocks(20);
    auto pixels = std::make_shared<PixelImage>(*picture.Pixels());
    for (int y = 0; y < pixels->heightPixels; ++y) {
        for (int x = pixels->widthPixels / 2; x < pixels->widthPixels; ++x) {
            uint32_t& argb = pixels->argb[static_cast<size_t>(y * pixels->widthPixels + x)];
            const bool clear = y < 10 && x >= pixels->widthPixels - 10;
            argb = (argb & 0x00FFFFFF) | (clear ? 0u : 0x80000000u);
        }
    }
    return Picture(pixels, picture.Width(), picture.Height());
}

std::shared_ptr<StdFont> FontOf(const JobRow& row) {
    auto font = std::make_shared<StdFont>(row.family, row.points);
    font->SetBold(row.bold);
    font->SetItalic(row.italic);
    font->SetUnderline(row.underline);
    font->SetStrikethrough(row.strikeOut);
    return font;
}

std::vector<std::u32string> LinesOf(const std::u32string& text) {
    std::vector<std::u32string> lines(1);
    for (char32_t c : text) {
        if (c == U'\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

constexpr float kLeft = 1440;  // twips
constexpr float kTop = 720;

// The job as the printer prints it.
void PrintJob(const JobRow& row, const Picture& picture, const QString& path) {
    host::PdfFilePrinter printer;
    printer.SetOutputFile(path);
    printer.SetOrientation(row.orientation);
    printer.SetFont(FontOf(row));
    printer.SetForeColor(row.colour);
    printer.SetCurrentY(kTop);
    for (const std::u32string& line : LinesOf(row.text)) {
        printer.SetCurrentX(kLeft);
        printer.Print(line);
    }
    if (row.picture)
        printer.PaintPicture(picture, kLeft, printer.CurrentY());
    printer.EndDoc();
}

// The job drawn by Qt's painter on a device of the printers' resolution.
void DrawWithQt(const JobRow& row, const Picture& picture, QPainter& painter) {
    TwipMetrics metrics;
    const auto font = FontOf(row);
    painter.setPen(host::DecodeColour(row.colour));
    QFont qfont = metrics.Font(font);
    // Hard edges on screen, as poppler renders the files here.
    if (row.onScreen)
        qfont.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(qfont);
    float y = kTop;
    for (const std::u32string& line : LinesOf(row.text)) {
        painter.drawText(QPointF(kLeft, y + metrics.Metrics(font).ascent()),
                         host::DeviceText(line));
        y += metrics.LineSpacing(font);
    }
    if (row.picture) {
        const QImage image = host::ImageOfPicture(picture);
        painter.drawImage(QRectF(kLeft, y, picture.Width() * host::kTwipsPerHimetric,
                                 picture.Height() * host::kTwipsPerHimetric),
                          image);
    }
}

// The same job drawn by Qt's own PDF writer, as the printers drew it before, rendered by poppler;
// or drawn on screen: on an image of the printers' resolution, scaled down as it is drawn.
QImage DrawnByQt(const JobRow& row, const Picture& picture, const QString& path) {
    const QPageLayout page(QPageSize(QPageSize::A4),
                           row.orientation == 1 ? QPageLayout::Portrait : QPageLayout::Landscape,
                           QMarginsF());
    if (row.onScreen) {
        const QSizeF points = page.fullRectPoints().size();
        QImage image((points * kDpi / 72).toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        const int dotsPerMetre = static_cast<int>(std::lround(TwipMetrics::kResolution / 0.0254));
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        QPainter painter(&image);
        painter.scale(kDpi / TwipMetrics::kResolution, kDpi / TwipMetrics::kResolution);
        DrawWithQt(row, picture, painter);
        return image;
    }
    {
        QPdfWriter writer(path);
        writer.setResolution(TwipMetrics::kResolution);
        writer.setPageLayout(page);
        QPainter painter(&writer);
        DrawWithQt(row, picture, painter);
    }
    return PdfDocument(path).Render(0, kDpi);
}

bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 60 && std::abs(qGreen(a) - qGreen(b)) <= 60 &&
           std::abs(qBlue(a) - qBlue(b)) <= 60;
}

// Ink pixels of `a` (not paper) that `b` has in no colour alike at or next to the same place:
// a missing glyph, accent, bar or block shows; an edge one pixel off does not.
// `reach` is how many pixels away the same ink may lie.
int InkMissing(const QImage& a, const QImage& b, int* ink, int reach = 1) {
    int missing = 0;
    *ink = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pixel = a.pixel(x, y);
            if (IsWhite(pixel, kInkFloor))
                continue;
            ++*ink;
            bool found = false;
            for (int dy = -reach; dy <= reach && !found; ++dy) {
                for (int dx = -reach; dx <= reach && !found; ++dx) {
                    const QPoint at(x + dx, y + dy);
                    found = b.valid(at) && Near(pixel, b.pixel(at));
                }
            }
            missing += found ? 0 : 1;
        }
    }
    return missing;
}

std::u32string Composed(const std::u32string& text) {
    std::u32string out;
    for (char32_t c : QString::fromStdU32String(text)
                          .normalized(QString::NormalizationForm_C)
                          .toStdU32String()) {
        if (c > U' ')  // not spaces, line ends or the page's end
            out += c;
    }
    return out;
}

std::u32string CopiedText(const PdfDocument& pdf) {
    std::u32string text;
    // Poppler marks out right-to-left text with direction embeddings.
    for (char32_t c : QString::fromStdString(pdf.Text(0)).toStdU32String()) {
        if (c < 0x202A || c > 0x202E)
            text += c;
    }
    return Composed(text);
}

TEST(PdfOutputAgainstQt, JobsLookAsQtDrawsThemAndReadBackAsText) {
    ScopedPdfFolder folder;
    const Picture picture = PictureWithAlpha();
    for (const JobRow& row : kJobs) {
        SCOPED_TRACE(row.why);
        const QString ours = QDir(folder.Path()).filePath(QStringLiteral("ours.pdf"));
        const QString qt = QDir(folder.Path()).filePath(QStringLiteral("qt.pdf"));
        PrintJob(row, picture, ours);
        const QImage want = DrawnByQt(row, picture, qt);

        PopplerErrors errors;
        const PdfDocument printed(ours);
        ASSERT_EQ(1, printed.Pages());
        const QImage got = printed.Render(0, kDpi);
        ASSERT_EQ(want.size(), got.size());
        int ink = 0;
        int wantInk = 0;
        // Qt draws on screen half a pixel off poppler's rendering, with softer edges.
        const int reach = row.onScreen ? 2 : 1;
        EXPECT_LE(InkMissing(want, got, &wantInk, reach), row.tolerance)
            << "drawn by Qt, missing from the job";
        EXPECT_LE(InkMissing(got, want, &ink, reach), row.tolerance)
            << "in the job, not drawn by Qt";
        EXPECT_GT(wantInk, 200) << "the job draws something";

        // Every character comes back, in the order it reads.
        EXPECT_EQ(QString::fromStdU32String(Composed(row.text)).toStdString(),
                  QString::fromStdU32String(CopiedText(printed)).toStdString());
        for (const PdfFontInfo& font : printed.Fonts()) {
            SCOPED_TRACE(font.name);
            EXPECT_TRUE(font.embedded);
        }
        EXPECT_TRUE(errors.Messages().empty()) << errors.Messages().front();
    }
}

// The font programs a PDF file embeds (FontFile2 and FontFile3 streams), decompressed by qpdf.
std::vector<QByteArray> EmbeddedPrograms(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QString bytes = QString::fromLatin1(file.readAll());
    std::vector<QByteArray> programs;
    static const QRegularExpression kProgram(QStringLiteral("/FontFile[23] (\\d+) 0 R"));
    for (const QRegularExpressionMatch& match : kProgram.globalMatch(bytes)) {
        QProcess qpdf;
        qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--show-object=") + match.captured(1),
                                            QStringLiteral("--filtered-stream-data"), path});
        EXPECT_TRUE(qpdf.waitForFinished(30000)) << "qpdf (scripts/install-deps) did not run";
        programs.push_back(qpdf.readAllStandardOutput());
    }
    return programs;
}

// A face whose licence forbids embedding (OS/2 fsType 2, "restricted") is drawn as filled
// outlines: the same picture as the embedded face gives. Its text is still there, in a font
// whose glyphs are empty: nothing of the face's outlines is embedded.
TEST(PdfOutputAgainstQt, AFaceThatMayNotBeEmbeddedIsDrawnAsOutlines) {
    QFile file(QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray free = file.readAll();
    QByteArray restricted = free;
    const auto u16 = [&](qsizetype at) { return (uint8_t(free[at]) << 8) | uint8_t(free[at + 1]); };
    qsizetype os2 = -1;
    for (int t = 0; t < u16(4); ++t) {
        if (free.mid(12 + 16 * t, 4) == "OS/2")
            os2 = (qsizetype(u16(12 + 16 * t + 8)) << 16) | u16(12 + 16 * t + 10);
    }
    ASSERT_GT(os2, 0);
    restricted[os2 + 8] = 0;
    restricted[os2 + 9] = 2;

    ScopedPdfFolder folder;
    const QString text = QStringLiteral("Licence, 42");
    std::vector<QImage> pages;
    std::vector<QString> paths;
    for (const QByteArray& data : {free, restricted}) {
        const QRawFont face(data, 480);  // 24 points
        ASSERT_TRUE(face.isValid());
        const QList<quint32> glyphs = face.glyphIndexesForString(text);
        const QList<QPointF> advances = face.advancesForGlyphIndexes(glyphs);
        QList<QPointF> positions;
        QPointF pen;
        for (const QPointF& advance : advances) {
            positions.push_back(pen);
            pen += advance;
        }
        paths.push_back(QDir(folder.Path()).filePath(QString::number(paths.size()) + ".pdf"));
        {
            QFile out(paths.back());
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            host::pdf::PdfJob job(out, 1);
            job.BeginPage(
                QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
            job.SetColour(QColor(0x20, 0x40, 0xC0));
            host::pdf::PdfFont& font = job.FontOf(face);
            for (qsizetype i = 0; i < glyphs.size(); ++i)
                font.TakeText(glyphs[i], std::u16string(1, text[i].unicode()));
            job.DrawGlyphs(font, face, glyphs.constData(), positions.constData(), glyphs.size(),
                           QPointF(1440, 1440));
            job.Finish(QStringLiteral("outlines"), QDateTime::currentDateTime());
        }
        const PdfDocument pdf(paths.back());
        pages.push_back(pdf.Render(0, kDpi));
        EXPECT_EQ(text.toStdString(),
                  pdf.Lines(0).at(0).words.at(0).text + " " + pdf.Lines(0).at(0).words.at(1).text);
    }
    int ink = 0;
    EXPECT_LE(InkMissing(pages[0], pages[1], &ink), 6);
    EXPECT_GT(ink, 500);
    // Poppler fills paths a little more generously than it renders glyphs: a pixel's sliver
    // along some edges, never a glyph out of place.
    EXPECT_LE(InkMissing(pages[1], pages[0], &ink), ink / 100);

    const std::vector<QByteArray> freePrograms = EmbeddedPrograms(paths[0]);
    const std::vector<QByteArray> restrictedPrograms = EmbeddedPrograms(paths[1]);
    ASSERT_EQ(1u, freePrograms.size());
    ASSERT_EQ(1u, restrictedPrograms.size());
    const QRawFont embeddedFree(freePrograms[0], 100);
    const QRawFont embeddedRestricted(restrictedPrograms[0], 100);
    ASSERT_TRUE(embeddedFree.isValid());
    ASSERT_TRUE(embeddedRestricted.isValid()) << "an empty font is still a font";
    // Glyphs with outlines in each program (the free face's renumbered in its subset).
    const auto inked = [](const QRawFont& program) {
        const QByteArray maxp = program.fontTable("maxp");
        const int glyphs = maxp.size() >= 6 ? (uint8_t(maxp[4]) << 8 | uint8_t(maxp[5])) : 0;
        int count = 0;
        for (int g = 0; g < glyphs; ++g)
            count += program.pathForGlyph(static_cast<quint32>(g)).isEmpty() ? 0 : 1;
        return count;
    };
    EXPECT_GE(inked(embeddedFree), 8) << "the letters and digits drawn, and the box";
    EXPECT_EQ(0, inked(embeddedRestricted));
}

// Scripts that no face of the tests' fonts has: Qt stands in for them with a face of boxes that
// has no font behind it (which crashed the printers). Each character is drawn as the font's own
// box, where Qt's layout puts it, and copies as itself.
TEST(PdfOutputAgainstQt, CharactersNoFaceHasAreBoxesThatCopyAsThemselves) {
    ScopedPdfFolder folder;
    const QString path = QDir(folder.Path()).filePath(QStringLiteral("boxes.pdf"));
    const std::u32string lines[] = {U"\u0928\u092e\u0938\u094d\u0924\u0947",
                                    U"\u1780\u17d2\u179a\u17bb\u1784 ok",
                                    U"\u0bb5\u0ba3\u0b95\u0bcd\u0b95\u0bae\u0bcd"};
    host::PdfFilePrinter printer;
    printer.SetOutputFile(path);
    printer.SetFont(std::make_shared<StdFont>("Liberation Serif", 14));
    for (const std::u32string& line : lines)
        printer.Print(line);
    printer.EndDoc();

    PopplerErrors errors;
    const PdfDocument pdf(path);
    std::u32string written;
    for (const std::u32string& line : lines)
        written += line;
    EXPECT_EQ(QString::fromStdU32String(Composed(written)).toStdString(),
              QString::fromStdU32String(CopiedText(pdf)).toStdString());
    // Boxes are drawn: the first line's ink spans its width.
    const QImage page = pdf.Render(0, kDpi);
    int left = page.width();
    int right = 0;
    for (int y = 0; y < page.height() / 20; ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (!IsWhite(page.pixel(x, y), kInkFloor)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    TwipMetrics metrics;
    const double width =
        metrics.TextWidth(std::make_shared<StdFont>("Liberation Serif", 14), lines[0]) * kDpi /
        1440;
    EXPECT_GT(right - left, width / 2);
    EXPECT_TRUE(errors.Messages().empty()) << errors.Messages().front();
}

// Clusters that the fuzz target found readers of the text layer lose characters of: a letter
// under a stack of marks, marks on nothing after a space, marks on vowel signs. Every character
// comes back, each as often as written (readers join marks to letters their own way, so the
// characters are compared decomposed, in any order).
TEST(PdfOutputAgainstQt, OddClustersComeBackWhole) {
    struct Row {
        const char* why;
        std::u32string text;
    };
    const Row rows[] = {
        {"a letter under thirteen marks",
         U"\u0332R" + std::u32string(12, U'\u0332') + U"\u0907\u0597\uac3f"},
        {"a mark on nothing after a space", U"Pe \" a \u0300"},
        {"marks on Tamil vowel signs, after spaces",
         U"\U0001f3fd\uac69\u010e\u03d1\u0e54\u0e3f\U0001f304 \u0bc8\u0bfe    \u0bc8\u0bc0 "
         U"\u0bc8\u0308\u0bc8\u0301  \u0603"},
    };
    const auto characters = [](const std::u32string& text) {
        std::u32string out;
        for (char32_t c : QString::fromStdU32String(text)
                              .normalized(QString::NormalizationForm_KD)
                              .toStdU32String()) {
            if (c > U' ' && QChar::category(c) != QChar::Other_Format)
                out += c;
        }
        std::sort(out.begin(), out.end());
        return QString::fromStdU32String(out).toStdString();
    };
    ScopedPdfFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QString path = QDir(folder.Path()).filePath(QStringLiteral("odd.pdf"));
        host::PdfFilePrinter printer;
        printer.SetOutputFile(path);
        for (const auto& [family, points] : {std::pair("Liberation Sans", 12.0), {"C059", 5.5}}) {
            printer.SetFont(std::make_shared<StdFont>(family, points));
            printer.Print(row.text);
        }
        printer.EndDoc();
        const PdfDocument pdf(path);
        EXPECT_EQ(characters(row.text + row.text),
                  characters(QString::fromStdString(pdf.Text(0)).toStdU32String()));
    }
}

// TrueType faces are cut down to the glyphs a job draws: a subset's name carries a tag, and a
// job of a few letters is far smaller than the face's file.
TEST(PdfOutputAgainstQt, TrueTypeFacesAreSubset) {
    ScopedPdfFolder folder;
    const QString path = QDir(folder.Path()).filePath(QStringLiteral("subset.pdf"));
    host::PdfFilePrinter printer;
    printer.SetOutputFile(path);
    printer.SetFont(std::make_shared<StdFont>("DejaVu Sans", 12));
    printer.Print(U"few letters \u00e9");
    printer.EndDoc();
    const PdfDocument pdf(path);
    ASSERT_EQ(1u, pdf.Fonts().size());
    EXPECT_TRUE(pdf.Fonts()[0].embedded);
    EXPECT_TRUE(pdf.Fonts()[0].subset) << pdf.Fonts()[0].name;
    EXPECT_NE(std::string::npos, pdf.Fonts()[0].name.find("+DejaVuSans"));
    // DejaVu Sans is some 750 KB.
    EXPECT_LT(QFileInfo(path).size(), 40 * 1024);
}

// The files pass qpdf's structural check (cross-references, stream lengths, compression), with
// many pages, fonts, repeated pictures and a title that is not ASCII; each picture is embedded
// once however often it is drawn.
TEST(PdfOutputAgainstQt, FilesAreWellFormed) {
    ScopedPdfFolder folder;
    const QString path = QDir(folder.Path()).filePath(QStringLiteral("check.pdf"));
    host::PdfFilePrinter printer;
    printer.SetOutputFile(path);
    printer.SetJobName(QStringLiteral("Perch\u00e9 \u0395\u03bb\u03bb\u03ac\u03b4\u03b1 (1)"));
    const Picture picture = PictureWithAlpha();
    const Picture photo = LoadedFrom(Encoded(SmoothColours(60, 40), "JPEG"), ".jpg");
    ASSERT_NE(nullptr, photo.Jpeg());
    for (int page = 0; page < 3; ++page) {
        printer.SetFont(std::make_shared<StdFont>(page == 2 ? "C059" : "Liberation Sans", 12));
        printer.Print(U"page text \u00e0\u00e8 \u03b1\u03b2\u03b3 \u0645\u0631\u062d\u0628\u0627");
        printer.PaintPicture(picture, 0, 2000);
        printer.PaintPicture(picture, 4000, 2000);
        printer.PaintPicture(photo, 0, 4000);
        printer.PaintPicture(photo, 2000, 4000);
        if (page < 2) {
            printer.SetOrientation(page == 0 ? 2 : 1);  // the next page's
            printer.NewPage();
        }
    }
    printer.EndDoc();

    EXPECT_TRUE(QpdfFindsNoErrors(path));

    const PdfDocument pdf(path);
    EXPECT_EQ("Perch\u00e9 \u0395\u03bb\u03bb\u03ac\u03b4\u03b1 (1)", pdf.Title());
    EXPECT_EQ(QSizeF(842, 595), pdf.PageSize(1));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(3, bytes.count("/Subtype/Image")) << "the two pictures and one's mask";
    EXPECT_EQ(1, bytes.count("/Subtype/Image/Width 80/Height 40/ColorSpace[/Indexed"));
    EXPECT_EQ(1, bytes.count("/Subtype/Image/Width 60/Height 40/ColorSpace/DeviceRGB/"
                             "BitsPerComponent 8/Filter/DCTDecode"));
    EXPECT_EQ(1, bytes.count("/Creator(Impaginatore)"));
    EXPECT_EQ(1, bytes.count("/CreationDate(D:"));
}

}  // namespace
}  // namespace impaginatore::testing
