// The engine printing on the built-in PDF printer, read back with poppler: margins of 2, 2, 3
// and 2 cm, every alignment, line spacing and automatic page breaks, where the words really are.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>

#include "engine/Impaginatore.h"
#include "host/desktop/QtHost.h"
#include "host/printing/PictureFile.h"
#include "surface/HostError.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PdfDocument.h"
#include "tests/host/TestPictures.h"

namespace impaginatore::testing {
namespace {

// The margins in twips (2, 2, 3 and 2 cm at 567 twips each) and the A4 sheet of the PDF printer.
constexpr double kLeft = 1134, kRight = 11900 - 1134, kTop = 1701, kBottom = 16840 - 1134;

using Line = PdfLine;

std::vector<Line> LinesOf(const PdfDocument& pdf, int page) {
    return pdf.Lines(page);
}

// Words of a made-up Italian prose, enough for `count` words; `marker` ends the paragraph so a
// test can find its last line.
std::u32string Paragraph(int count, const std::u32string& marker) {
    static const std::u32string kWords[] = {
        U"la",        U"stampa",  U"di",      U"un",     U"testo",          U"lungo",
        U"richiede",  U"margini", U"precisi", U"e",      U"righe",          U"ben",
        U"allineate", U"sulla",   U"pagina",  U"mentre", U"l'impaginatore", U"calcola",
        U"ogni",      U"spazio"};
    std::u32string text;
    for (int i = 0; i < count; ++i) {
        text += kWords[(i * 7 + i / 20) % std::size(kWords)];
        text += U' ';
    }
    return text + marker;
}

std::vector<std::string> WordsOf(const std::u32string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char32_t c : text) {
        if (c == U' ' || c == U'\r' || c == U'\n') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(c);  // the test texts are ASCII
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

class EngineRoundTripTest : public ::testing::Test {
  protected:
    EngineRoundTripTest() : engine_(host_) {
        engine_.ScalaMargini = 7;
        engine_.LeftMargin = 2;
        engine_.RightMargin = 2;
        engine_.TopMargin = 3;
        engine_.DownMargin = 2;
        font_ = std::make_shared<StdFont>("Arial", 12);
        engine_.SetFont(font_);
    }

    // Prints `text` in one call and reads the job back.
    PdfDocument Print(const std::u32string& text) {
        EXPECT_TRUE(engine_.PrintText(text));
        return PdfDocument(host_.PdfPrinter()->LastFile());
    }

    // Height of one line and width of a space in the engine's font, in points.
    double LineHeight() {
        host_.PdfPrinter()->SetFont(font_);
        return Points(host_.PdfPrinter()->TextHeight(U"A"));
    }
    double SpaceWidth() {
        host_.PdfPrinter()->SetFont(font_);
        return Points(host_.PdfPrinter()->TextWidth(U" "));
    }

    void ExpectLinesWithinMargins(const PdfDocument& pdf) {
        for (int page = 0; page < pdf.Pages(); ++page) {
            SCOPED_TRACE("page " + std::to_string(page + 1));
            const std::vector<PdfLine> lines = LinesOf(pdf, page);
            ASSERT_FALSE(lines.empty());
            EXPECT_NEAR(Points(kTop), lines.front().top, kPositionTolerance);
            for (const PdfLine& line : lines) {
                EXPECT_LE(line.top + LineHeight(), Points(kBottom) + kPositionTolerance);
                EXPECT_GE(line.Left(), Points(kLeft) - kPositionTolerance);
                EXPECT_LE(line.Right(), Points(kRight) + kPositionTolerance);
            }
        }
    }

    ScopedPdfFolder folder_;
    host::QtHost host_;  // no CUPS server answers: the PDF printer is current
    Impaginatore engine_;
    std::shared_ptr<StdFont> font_;
};

TEST_F(EngineRoundTripTest, EachAlignmentPlacesEveryLine) {
    const std::u32string text = Paragraph(70, U"FineUno.") + U"\r\n" + Paragraph(45, U"FineDue.");
    struct Row {
        const char* why;
        int32_t align;
    };
    const Row rows[] = {
        {"left: every line starts at the left margin", 0},
        {"right: every line ends at the right margin", 1},
        {"centred: every line's middle is the box's middle", 2},
        {"justified: lines fill the width, each paragraph's last line does not", 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        engine_.Align = row.align;
        const PdfDocument pdf = Print(text);
        ASSERT_EQ(1, pdf.Pages());
        EXPECT_EQ(QSizeF(595, 842), pdf.PageSize(0));
        ExpectLinesWithinMargins(pdf);
        const std::vector<PdfLine> lines = LinesOf(pdf, 0);
        ASSERT_GE(lines.size(), 6u);
        for (const PdfLine& line : lines) {
            SCOPED_TRACE("line starting " + line.words.front().text + " at " +
                         std::to_string(line.top));
            const bool paragraphEnd = line.Has("FineUno.") || line.Has("FineDue.");
            switch (row.align) {
                case 0:
                    EXPECT_NEAR(Points(kLeft), line.Left(), kPositionTolerance);
                    break;
                case 1:
                    EXPECT_NEAR(Points(kRight), line.Right(), kPositionTolerance);
                    break;
                case 2:
                    EXPECT_NEAR(Points(kLeft + kRight) / 2, (line.Left() + line.Right()) / 2,
                                kPositionTolerance);
                    break;
                case 3:
                    EXPECT_NEAR(Points(kLeft), line.Left(), kPositionTolerance);
                    if (paragraphEnd) {
                        EXPECT_LT(line.Right(), Points(kRight) - SpaceWidth());
                    } else {
                        // Spaces are widened by whole spaces: less than one is left over.
                        EXPECT_GT(line.Right(), Points(kRight) - SpaceWidth());
                    }
                    break;
            }
        }
    }
}

TEST_F(EngineRoundTripTest, LineSpacingMultipliesTheLineHeight) {
    for (int32_t spacing : {1, 2, 3}) {
        SCOPED_TRACE("Interlinea " + std::to_string(spacing));
        engine_.Interlinea = spacing;
        const PdfDocument pdf = Print(Paragraph(60, U"Fine."));
        const std::vector<PdfLine> lines = LinesOf(pdf, 0);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_NEAR(Points(kTop), lines.front().top, kPositionTolerance);
        for (size_t i = 1; i < lines.size(); ++i)
            EXPECT_NEAR(spacing * LineHeight(), lines[i].top - lines[i - 1].top, 0.01);
    }
}

TEST_F(EngineRoundTripTest, LongTextBreaksIntoThreePagesAndLosesNothing) {
    // About 2.5 pages of 12 pt lines (50 lines to a page between the margins).
    std::u32string text;
    for (int p = 0; p < 18; ++p)
        text += Paragraph(90, U"Paragrafo" + std::u32string(1, U'A' + p) + U".") + U"\r\n";
    engine_.Align = 3;
    const PdfDocument pdf = Print(text);
    ASSERT_EQ(3, pdf.Pages());
    std::vector<std::string> printed;
    for (int page = 0; page < 3; ++page) {
        EXPECT_EQ(QSizeF(595, 842), pdf.PageSize(page));
        for (const PdfLine& line : LinesOf(pdf, page)) {
            for (const PdfWord& word : line.words)
                printed.push_back(word.text);
        }
    }
    ExpectLinesWithinMargins(pdf);
    // A page is full: the next line would not have fitted below its last one.
    for (int page = 0; page < 2; ++page) {
        const std::vector<PdfLine> lines = LinesOf(pdf, page);
        EXPECT_GT(lines.back().top + 2 * LineHeight(), Points(kBottom));
    }
    EXPECT_EQ(WordsOf(text), printed);
}

// The non-white run of pixels along row `y` of `page`, as [first, last + 1).
std::pair<int, int> InkAcross(const QImage& page, int y) {
    int first = -1, last = -1;
    for (int x = 0; x < page.width(); ++x) {
        if (!IsWhite(page.pixel(x, y))) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    return {first, last + 1};
}

TEST_F(EngineRoundTripTest, CentredPictureThenTextBelowIt) {
    engine_.Align = 2;
    ASSERT_TRUE(engine_.DocumentStart());
    ASSERT_TRUE(engine_.DocumentPrintPicture(ColourBlocks()));
    engine_.Align = 0;
    ASSERT_TRUE(engine_.DocumentPrintText(U"Testo sotto la figura"));
    ASSERT_TRUE(engine_.DocumentEnd());
    const PdfDocument pdf(host_.PdfPrinter()->LastFile());
    ASSERT_EQ(1, pdf.Pages());

    // At 72 dpi one pixel is one point: the picture spans 150 x 75 pixels, centred between the
    // margins, its top on the top margin.
    const QImage page = pdf.Render(0);
    const double centre = Points(kLeft + kRight) / 2;
    const double top = Points(kTop);
    const auto [left, right] = InkAcross(page, static_cast<int>(top + 37));
    EXPECT_NEAR(150, right - left, 1);
    EXPECT_NEAR(centre, (left + right) / 2.0, 1);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 4; ++col) {
            SCOPED_TRACE("block " + std::to_string(col) + "," + std::to_string(row));
            const QColor found = page.pixelColor(static_cast<int>(centre - 75 + col * 37.5 + 18),
                                                 static_cast<int>(top + row * 37.5 + 18));
            const QColor want(kBlockColours[row][col]);
            // Qt may store the picture as JPEG when that is smaller: allow its small error.
            EXPECT_NEAR(want.red(), found.red(), 8);
            EXPECT_NEAR(want.green(), found.green(), 8);
            EXPECT_NEAR(want.blue(), found.blue(), 8);
        }
    }
    EXPECT_TRUE(IsWhite(page.pixel(static_cast<int>(centre), static_cast<int>(top - 2))));
    EXPECT_TRUE(IsWhite(page.pixel(static_cast<int>(centre), static_cast<int>(top + 77))));

    // The text goes on right below the picture: 100 pixels at 96 dpi are 1500 twips.
    const auto words = pdf.Find(0, "Testo");
    ASSERT_EQ(1u, words.size());
    EXPECT_NEAR(Points(kLeft), words[0].left, kPositionTolerance);
    EXPECT_NEAR(Points(kTop + 2646 * 1440.0 / 2540.0), words[0].top, kPositionTolerance);
}

// The engine ignores errors while it places a picture; the failed job still cannot pass as
// printed: ending the document raises the device error.
TEST_F(EngineRoundTripTest, PictureOnAPrinterThatFailsIsNotASuccess) {
    const QString plainFile = QDir(folder_.Path()).filePath(QStringLiteral("plain-file"));
    QFile(plainFile).open(QIODevice::WriteOnly);
    folder_.Redirect(plainFile + QStringLiteral("/pdf"));
    try {
        engine_.PrintPicture(ColourBlocks());
        ADD_FAILURE() << "PrintPicture reported a success";
    } catch (const HostError& error) {
        EXPECT_EQ(ErrorCode::DeviceError, error.Code()) << error.what();
        EXPECT_NE(std::string::npos, std::string(error.what()).find("not printed")) << error.what();
    }
    EXPECT_TRUE(host_.PdfPrinter()->LastFile().isEmpty());
    EXPECT_TRUE(engine_.DocumentStart()) << "the document was left open";
}

// Text meets the failed output at its first line: the engine's call raises the device error and
// no file is left; once the folder is usable the next job prints.
TEST_F(EngineRoundTripTest, TextOnAPrinterThatFailsRaisesTheDeviceError) {
    const QString plainFile = QDir(folder_.Path()).filePath(QStringLiteral("plain-file"));
    QFile(plainFile).open(QIODevice::WriteOnly);
    folder_.Redirect(plainFile + QStringLiteral("/pdf"));
    try {
        engine_.PrintText(U"lost words");
        ADD_FAILURE() << "PrintText reported a success";
    } catch (const HostError& error) {
        EXPECT_EQ(ErrorCode::DeviceError, error.Code()) << error.what();
    }
    EXPECT_TRUE(host_.PdfPrinter()->LastFile().isEmpty());

    // The failed call left its document open, as errors pass through; ending it reports the
    // job as not printed again, and closes it.
    folder_.Redirect(folder_.Path());
    EXPECT_THROW(engine_.DocumentEnd(), HostError);
    ASSERT_TRUE(engine_.PrintText(U"recovered words"));
    EXPECT_EQ(1u, PdfDocument(host_.PdfPrinter()->LastFile()).Find(0, "recovered").size());
}

}  // namespace
}  // namespace impaginatore::testing
