// The built-in PDF printer: geometry in twips, text and pictures where they were drawn (read back
// with poppler), pages, jobs and their files, and the faults of its output folder.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/printing/PdfFilePrinter.h"
#include "host/printing/PictureFile.h"
#include "surface/HostError.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PdfDocument.h"
#include "tests/host/TestPictures.h"

namespace impaginatore::testing {
namespace {

using host::PdfFilePrinter;

// Qt's A4 sheet is 595 x 842 points.
constexpr float kA4Width = 595 * 20;
constexpr float kA4Height = 842 * 20;

class PdfFilePrinterTest : public ::testing::Test {
  protected:
    PdfFilePrinterTest() { printer_.SetFont(std::make_shared<StdFont>("Arial", 12)); }

    // Ends the job and reads its file back.
    PdfDocument Finish() {
        printer_.EndDoc();
        return PdfDocument(printer_.LastFile());
    }

    ScopedPdfFolder folder_;
    PdfFilePrinter printer_;
};

TEST_F(PdfFilePrinterTest, MeasuresTheWholeSheetInTwips) {
    EXPECT_EQ(1, printer_.ScaleMode());
    EXPECT_FLOAT_EQ(kA4Width, printer_.ScaleWidth());
    EXPECT_FLOAT_EQ(kA4Height, printer_.ScaleHeight());
    EXPECT_EQ(PdfFilePrinter::kDeviceName, printer_.DeviceName());
    // One device pixel is one twip.
    EXPECT_FLOAT_EQ(1.0f, printer_.ScaleX(1, kPixels, kTwips));
    EXPECT_NEAR(566.929f, printer_.ScaleX(1000, std::nullopt, std::nullopt), 0.001);  // HIMETRIC

    printer_.SetOrientation(2);
    EXPECT_EQ(2, printer_.Orientation());
    EXPECT_FLOAT_EQ(kA4Height, printer_.ScaleWidth());
    EXPECT_FLOAT_EQ(kA4Width, printer_.ScaleHeight());
}

TEST_F(PdfFilePrinterTest, PrintDrawsTheTextTopAtCurrentYAndMovesOneLineDown) {
    struct Row {
        const char* why;
        float x, y;  // twips
        std::u32string text;
        std::string firstWord;
    };
    const Row rows[] = {
        {"at the sheet's corner", 0, 0, U"Corner text", "Corner"},
        {"at 2 cm and 3 cm", 1134, 1701, U"Margins here", "Margins"},
        {"at a fraction of a twip", 2880.5f, 5000.25f, U"Halfway there", "Halfway"},
        {"near the right edge", 10000, 15000, U"Edge", "Edge"},
    };
    const float lineHeight = printer_.TextHeight(U"A");
    EXPECT_GT(lineHeight, 12 * 20);  // a line is taller than the font size
    for (const Row& row : rows) {
        printer_.SetCurrentX(row.x);
        printer_.SetCurrentY(row.y);
        printer_.Print(row.text);
        EXPECT_FLOAT_EQ(0, printer_.CurrentX());
        EXPECT_FLOAT_EQ(row.y + lineHeight, printer_.CurrentY());
    }
    const PdfDocument pdf = Finish();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const auto words = pdf.Find(0, row.firstWord);
        ASSERT_EQ(1u, words.size());
        EXPECT_NEAR(Points(row.x), words[0].left, kPositionTolerance);
        EXPECT_NEAR(Points(row.y), words[0].top, kPositionTolerance);
        const std::u32string first(row.text.substr(0, row.text.find(U' ')));
        EXPECT_NEAR(Points(row.x + printer_.TextWidth(first)), words[0].right, kPositionTolerance);
    }
}

// What TextWidth reports is what Print covers, for characters that are not plain letters: each
// line ends where the measurement of the whole says it does.
TEST_F(PdfFilePrinterTest, OddCharactersMeasureAsTheyDraw) {
    struct Row {
        const char* why;
        std::u32string text;  // ends with the marker Z
    };
    const Row rows[] = {
        {"a tab", U"Tab\tZ"},
        {"a lone CR", U"Cr\rZ"},
        {"a lone LF", U"Lf\nZ"},
        {"CR LF inside one line", U"Crlf\r\nZ"},
        {"a C1 control that Qt would treat as a string end", U"Sep\u009cZ"},
        {"a line separator", U"Ls\u2028Z"},
        {"a character no font has", U"None\U0010FFFDZ"},
        {"a surrogate value, not a character", std::u32string(U"Bad") + char32_t(0xD800) + U"Z"},
        {"a value above Unicode", std::u32string(U"Big") + char32_t(0x110000) + U"Z"},
    };
    float y = 1440;
    for (const Row& row : rows) {
        printer_.SetCurrentX(1440);
        printer_.SetCurrentY(y);
        printer_.Print(row.text);
        y += 2 * printer_.TextHeight(U"A");
    }
    const PdfDocument pdf = Finish();
    // The word that ends each line, whatever poppler joins to the marker.
    std::vector<PdfWord> lineEnds;
    for (const PdfWord& word : pdf.Words(0)) {
        if (word.text.ends_with("Z"))
            lineEnds.push_back(word);
    }
    ASSERT_EQ(std::size(rows), lineEnds.size());
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].why);
        EXPECT_NEAR(Points(1440 + printer_.TextWidth(rows[i].text)), lineEnds[i].right,
                    kPositionTolerance);
    }
}

TEST_F(PdfFilePrinterTest, ForeColorIsRedPlus256GreenPlus65536Blue) {
    struct Row {
        const char* why;
        int32_t colour;
        QColor expected;
    };
    const Row rows[] = {
        {"red is the low byte", 0x0000FF, QColor(255, 0, 0)},
        {"green the middle byte", 0x00FF00, QColor(0, 255, 0)},
        {"blue the high byte", 0xFF0000, QColor(0, 0, 255)},
        {"a mixture", 0x804020, QColor(0x20, 0x40, 0x80)},
    };
    printer_.SetFont(std::make_shared<StdFont>("Arial", 60));
    printer_.Font()->SetBold(true);
    float y = 0;
    for (const Row& row : rows) {
        printer_.SetForeColor(row.colour);
        EXPECT_EQ(row.colour, printer_.ForeColor());
        printer_.SetCurrentX(1440);
        printer_.SetCurrentY(y);
        printer_.Print(U"IIII");
        y = printer_.CurrentY();
    }
    const PdfDocument pdf = Finish();
    const QImage page = pdf.Render(0);
    const auto words = pdf.Find(0, "IIII");
    ASSERT_EQ(std::size(rows), words.size());
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].why);
        // The middle of the first stem of "I": 60 pt bold has stems about 8 pt wide.
        const int x = static_cast<int>(words[i].left + 4);
        const int yMiddle = static_cast<int>((words[i].top + words[i].bottom) / 2);
        const QColor found = page.pixelColor(x, yMiddle);
        EXPECT_NEAR(rows[i].expected.red(), found.red(), 2);
        EXPECT_NEAR(rows[i].expected.green(), found.green(), 2);
        EXPECT_NEAR(rows[i].expected.blue(), found.blue(), 2);
    }
}

// Blocks of 10 pixels: 40 x 20 pixels are 30 x 15 points at natural size.
Picture SmallColourBlocks() {
    return ColourBlocks(10);
}

TEST_F(PdfFilePrinterTest, PaintPictureDrawsAtNaturalSizeWithoutMoving) {
    const Picture picture = SmallColourBlocks();
    ASSERT_EQ(1058, picture.Width());  // 40 / 96 inch
    printer_.SetCurrentX(123);
    printer_.SetCurrentY(456);
    printer_.PaintPicture(picture, 1440, 2880);  // at 72 pt, 144 pt
    EXPECT_FLOAT_EQ(123, printer_.CurrentX());
    EXPECT_FLOAT_EQ(456, printer_.CurrentY());
    printer_.PaintPicture(picture, 5000, 8000);  // the same picture again, elsewhere

    const PdfDocument pdf = Finish();
    const QImage page = pdf.Render(0);
    // The natural width is 1058 HIMETRIC * 1440 / 2540 = 599.8 twips, about 30 pt.
    const double scale = 1058 * 1440.0 / 2540.0 / 20.0 / 40.0;  // points per picture pixel
    for (const QPointF origin : {QPointF(72, 144), QPointF(250, 400)}) {
        const QRgb expected[2][4] = {{0xFF0000, 0x00FF00, 0x0000FF, 0x000000},
                                     {0xFFFF00, 0x00FFFF, 0xFF00FF, 0x008000}};
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 4; ++col) {
                const QPoint centre(static_cast<int>(origin.x() + (col * 10 + 5) * scale),
                                    static_cast<int>(origin.y() + (row * 10 + 5) * scale));
                SCOPED_TRACE(QStringLiteral("block %1,%2 at %3,%4")
                                 .arg(col)
                                 .arg(row)
                                 .arg(centre.x())
                                 .arg(centre.y())
                                 .toStdString());
                // Qt may store a picture as JPEG when that is smaller: allow its small error.
                const QColor found = page.pixelColor(centre);
                const QColor want(expected[row][col]);
                EXPECT_NEAR(want.red(), found.red(), 8);
                EXPECT_NEAR(want.green(), found.green(), 8);
                EXPECT_NEAR(want.blue(), found.blue(), 8);
            }
        }
        // White just outside the right and bottom edges: the picture is not drawn larger.
        EXPECT_EQ(0xFFFFFFu, page.pixel(QPoint(static_cast<int>(origin.x() + 40 * scale + 2),
                                               static_cast<int>(origin.y() + 5))) &
                                 0xFFFFFF);
        EXPECT_EQ(0xFFFFFFu, page.pixel(QPoint(static_cast<int>(origin.x() + 5),
                                               static_cast<int>(origin.y() + 20 * scale + 2))) &
                                 0xFFFFFF);
    }
}

TEST_F(PdfFilePrinterTest, EmptyPictureRaisesBeforeAnyJob) {
    try {
        printer_.PaintPicture(Picture(), 0, 0);
        FAIL() << "an empty picture was drawn";
    } catch (const HostError& error) {
        EXPECT_EQ(ErrorCode::InvalidArgument, error.Code());
    }
    EXPECT_FALSE(printer_.JobOpen());
}

TEST_F(PdfFilePrinterTest, NewPageStartsAPageAtTheTopAndOrientationTakesEffectThere) {
    printer_.Print(U"first");
    printer_.SetOrientation(2);  // the page being drawn stays portrait
    printer_.SetCurrentX(100);
    printer_.NewPage();
    EXPECT_FLOAT_EQ(0, printer_.CurrentX());
    EXPECT_FLOAT_EQ(0, printer_.CurrentY());
    printer_.Print(U"second");
    printer_.SetOrientation(1);
    printer_.NewPage();
    printer_.SetCurrentX(2000);
    printer_.SetCurrentY(3000);
    printer_.Print(U"third");

    const PdfDocument pdf = Finish();
    ASSERT_EQ(3, pdf.Pages());
    EXPECT_EQ(QSizeF(595, 842), pdf.PageSize(0));
    EXPECT_EQ(QSizeF(842, 595), pdf.PageSize(1));
    EXPECT_EQ(QSizeF(595, 842), pdf.PageSize(2));
    EXPECT_EQ(1u, pdf.Find(0, "first").size());
    ASSERT_EQ(1u, pdf.Find(1, "second").size());
    EXPECT_NEAR(0, pdf.Find(1, "second")[0].left, kPositionTolerance);
    ASSERT_EQ(1u, pdf.Find(2, "third").size());
    EXPECT_NEAR(100, pdf.Find(2, "third")[0].left, kPositionTolerance);
    EXPECT_NEAR(150, pdf.Find(2, "third")[0].top, kPositionTolerance);
}

TEST_F(PdfFilePrinterTest, EachJobIsANewFileNamedAfterTheJob) {
    printer_.SetJobName(QStringLiteral("Invoice"));
    EXPECT_FALSE(printer_.JobOpen());
    printer_.Print(U"first job");
    EXPECT_TRUE(printer_.JobOpen());
    EXPECT_TRUE(QDir(folder_.Path()).entryList({QStringLiteral("*.pdf")}).isEmpty())
        << "the file appears only when the job ends";
    printer_.EndDoc();
    EXPECT_FALSE(printer_.JobOpen());
    const QString first = printer_.LastFile();

    printer_.Print(U"second job");  // within the same second: the same name is taken
    printer_.EndDoc();
    const QString second = printer_.LastFile();

    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("Invoice 20")))
        << first.toStdString();
    EXPECT_EQ(1u, PdfDocument(first).Find(0, "first").size());
    EXPECT_EQ(1u, PdfDocument(second).Find(0, "second").size());
    // Only the two PDFs remain: no partial files.
    EXPECT_EQ(2, QDir(folder_.Path()).entryList(QDir::Files | QDir::Hidden).size());
}

// Files already named as the job would be are kept: the job takes the next free name.
TEST_F(PdfFilePrinterTest, NeverOverwritesAnExistingFile) {
    printer_.SetJobName(QStringLiteral("Taken"));
    const QDateTime now = QDateTime::currentDateTime();
    QStringList existing;
    for (int second = 0; second < 3; ++second) {  // the job starts within these seconds
        const QString stamp = now.addSecs(second).toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
        for (const QString& suffix : {QStringLiteral(".pdf"), QStringLiteral(" (2).pdf")}) {
            const QString path =
                QDir(folder_.Path()).filePath(QStringLiteral("Taken ") + stamp + suffix);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("keep me");
            existing << path;
        }
    }
    printer_.Print(U"new job");
    printer_.EndDoc();

    EXPECT_FALSE(existing.contains(printer_.LastFile())) << printer_.LastFile().toStdString();
    EXPECT_TRUE(printer_.LastFile().endsWith(QStringLiteral(" (3).pdf")))
        << printer_.LastFile().toStdString();
    EXPECT_EQ(1u, PdfDocument(printer_.LastFile()).Find(0, "new").size());
    for (const QString& path : existing) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QByteArray("keep me"), file.readAll()) << path.toStdString();
    }
}

TEST_F(PdfFilePrinterTest, EndDocWithoutOutputMakesNoFile) {
    printer_.SetCurrentY(500);
    printer_.EndDoc();
    EXPECT_FLOAT_EQ(0, printer_.CurrentY());
    EXPECT_TRUE(printer_.LastFile().isEmpty());
    EXPECT_TRUE(QDir(folder_.Path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The job name comes from the program and becomes a file name: it cannot leave the folder or
// hide the file.
TEST_F(PdfFilePrinterTest, JobNameCannotLeaveTheFolder) {
    struct Row {
        const char* why;
        QString jobName;
        QString expectedStart;
    };
    const Row rows[] = {
        {"folder separators", QStringLiteral("../../etc/report"),
         QStringLiteral("_.._etc_report ")},
        {"a leading dot", QStringLiteral(".hidden"), QStringLiteral("hidden ")},
        {"control characters", QStringLiteral("a\nb\tc"), QStringLiteral("a_b_c ")},
        {"nothing left", QStringLiteral("..."), QStringLiteral("Impaginatore ")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        printer_.SetJobName(row.jobName);
        printer_.Print(U"x");
        printer_.EndDoc();
        const QFileInfo file(printer_.LastFile());
        EXPECT_EQ(QDir(folder_.Path()).canonicalPath(), file.dir().canonicalPath());
        EXPECT_TRUE(file.fileName().startsWith(row.expectedStart)) << file.fileName().toStdString();
    }
}

void ExpectDeviceError(const std::function<void()>& call, const char* what) {
    try {
        call();
        ADD_FAILURE() << what << " succeeded";
    } catch (const HostError& error) {
        EXPECT_EQ(ErrorCode::DeviceError, error.Code()) << error.what();
        EXPECT_NE(std::string::npos, std::string(error.what()).find(PdfFilePrinter::kDeviceName))
            << error.what();
    }
}

TEST_F(PdfFilePrinterTest, AFolderThatCannotBeMadeFailsTheFirstOutput) {
    // Beneath a regular file no folder can be made, whoever runs the test (root included).
    const QString plainFile = QDir(folder_.Path()).filePath(QStringLiteral("plain-file"));
    QFile(plainFile).open(QIODevice::WriteOnly);
    folder_.Redirect(plainFile + QStringLiteral("/pdf"));

    ExpectDeviceError([&] { printer_.Print(U"text"); }, "Print");
    ExpectDeviceError([&] { printer_.NewPage(); }, "NewPage");
    ExpectDeviceError([&] { printer_.PaintPicture(SmallColourBlocks(), 0, 0); }, "PaintPicture");
    EXPECT_FALSE(printer_.JobOpen());
    // Ending the job reports that it was not printed; the next EndDoc has nothing to report.
    ExpectDeviceError([&] { printer_.EndDoc(); }, "EndDoc");
    printer_.EndDoc();
    EXPECT_TRUE(printer_.LastFile().isEmpty());

    // A usable folder again: the next output starts a job as usual.
    folder_.Redirect(folder_.Path());
    printer_.Print(U"recovered");
    printer_.EndDoc();
    EXPECT_EQ(1u, PdfDocument(printer_.LastFile()).Find(0, "recovered").size());
}

TEST_F(PdfFilePrinterTest, AFolderThatVanishesFailsEndDoc) {
    const QString folder = QDir(folder_.Path()).filePath(QStringLiteral("out"));
    folder_.Redirect(folder);
    printer_.Print(U"lost");
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ExpectDeviceError([&] { printer_.EndDoc(); }, "EndDoc");
    EXPECT_FALSE(printer_.JobOpen());
    EXPECT_TRUE(printer_.LastFile().isEmpty());
}

// Aimed at one file, a job replaces that file when it is complete and only then; the folder
// holds nothing else afterwards, and a job that cannot be saved leaves no file at all.
TEST_F(PdfFilePrinterTest, AnOutputFileIsWrittenWholeUnderExactlyThatName) {
    const QString target = QDir(folder_.Path()).filePath(QStringLiteral("exact name.pdf"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    printer_.SetOutputFile(target);
    printer_.Print(U"replacement");
    EXPECT_EQ(QStringList{QStringLiteral("exact name.pdf")},
              QDir(folder_.Path()).entryList(QDir::Files))
        << "the partial file is hidden until the job ends";
    printer_.EndDoc();
    EXPECT_EQ(target, printer_.LastFile());
    EXPECT_EQ(1u, PdfDocument(target).Find(0, "replacement").size());
    EXPECT_EQ(QStringList{QStringLiteral("exact name.pdf")},
              QDir(folder_.Path()).entryList(QDir::Files | QDir::Hidden));

    // A folder that is not there fails the first output, naming the file, and makes nothing.
    const QString missing = QDir(folder_.Path()).filePath(QStringLiteral("none/out.pdf"));
    printer_.SetOutputFile(missing);
    ExpectDeviceError([&] { printer_.Print(U"text"); }, "Print");
    ExpectDeviceError([&] { printer_.EndDoc(); }, "EndDoc");
    EXPECT_FALSE(QFileInfo::exists(missing));

    // A folder that vanishes before the end: the job is lost, nothing is left behind.
    const QString folder = QDir(folder_.Path()).filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    printer_.SetOutputFile(QDir(folder).filePath(QStringLiteral("gone.pdf")));
    printer_.Print(U"lost");
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ExpectDeviceError([&] { printer_.EndDoc(); }, "EndDoc");
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// The file holds only the pages in the chosen ranges, in document order; a job none of whose
// pages is in them fails at EndDoc naming the ranges, and leaves no file.
TEST_F(PdfFilePrinterTest, WritesOnlyThePagesInTheChosenRanges) {
    const char* const words[] = {"alpha", "bravo", "charlie", "delta"};
    struct Row {
        const char* why;
        std::vector<host::PageRange> ranges;
        std::vector<int> pages;  // the document's pages in the file, from 1; none: refused
        const char* refusal;
    };
    const Row rows[] = {
        {"no range is every page", {}, {1, 2, 3, 4}, nullptr},
        {"the middle two", {{2, 3}}, {2, 3}, nullptr},
        {"the first and the last", {{1, 1}, {4, 4}}, {1, 4}, nullptr},
        {"a range past the end stops at the last page", {{3, 99}}, {3, 4}, nullptr},
        {"ranges out of order keep the document's order", {{4, 4}, {1, 2}}, {1, 2, 4}, nullptr},
        {"a range wholly past the end",
         {{5, 6}},
         {},
         "no page of the job is in the chosen pages 5-6"},
        {"several, none of them reached",
         {{7, 7}, {9, 12}},
         {},
         "no page of the job is in the chosen pages 7, 9-12"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QDir folder(folder_.Path());
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
            ASSERT_TRUE(QFile::remove(folder.filePath(name)));
        host::JobChoices choices;
        choices.pages = row.ranges;
        printer_.SetChoices(choices);
        for (size_t page = 0; page < std::size(words); ++page) {
            if (page > 0)
                printer_.NewPage();
            printer_.Print(std::u32string(words[page], words[page] + std::strlen(words[page])));
            printer_.PaintPicture(SmallColourBlocks(), 0, 1440);
        }
        if (!row.refusal) {
            const PdfDocument pdf = Finish();
            ASSERT_EQ(static_cast<int>(row.pages.size()), pdf.Pages());
            for (size_t i = 0; i < row.pages.size(); ++i) {
                for (int page = 1; page <= 4; ++page) {
                    EXPECT_EQ(page == row.pages[i] ? 1u : 0u,
                              pdf.Find(static_cast<int>(i), words[page - 1]).size())
                        << "page " << i << " of the file, word of page " << page;
                }
            }
            continue;
        }
        const QString before = printer_.LastFile();
        try {
            printer_.EndDoc();
            ADD_FAILURE() << "EndDoc wrote a file with no page";
        } catch (const HostError& error) {
            EXPECT_EQ(ErrorCode::DeviceError, error.Code());
            EXPECT_EQ(std::string("printer \"Impaginatore PDF\": ") + row.refusal, error.what());
        }
        EXPECT_FALSE(printer_.JobOpen());
        EXPECT_EQ(before, printer_.LastFile());
        EXPECT_TRUE(folder.entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// Colour chosen off draws the file in grey; left to the device, or on, in colour.
TEST_F(PdfFilePrinterTest, ColourChosenOffDrawsInGrey) {
    const std::optional<bool> modes[] = {std::nullopt, true, false};
    printer_.SetFont(std::make_shared<StdFont>("Arial", 60));
    printer_.Font()->SetBold(true);
    for (const std::optional<bool>& colour : modes) {
        SCOPED_TRACE(colour ? (*colour ? "colour" : "grey") : "the device's default");
        host::JobChoices choices;
        choices.colour = colour;
        printer_.SetChoices(choices);
        printer_.SetForeColor(0x0000FF);  // red
        printer_.Print(U"IIII");
        const PdfDocument pdf = Finish();
        const auto found = pdf.Find(0, "IIII");
        ASSERT_EQ(1u, found.size());
        const QColor pixel =
            pdf.Render(0).pixelColor(static_cast<int>(found[0].left + 4),
                                     static_cast<int>((found[0].top + found[0].bottom) / 2));
        if (colour == false) {
            EXPECT_NEAR(pixel.red(), pixel.green(), 2);
            EXPECT_NEAR(pixel.red(), pixel.blue(), 2);
            EXPECT_LT(pixel.red(), 200);  // red's grey, not the white paper
        } else {
            EXPECT_NEAR(255, pixel.red(), 2);
            EXPECT_NEAR(0, pixel.green(), 2);
        }
    }
}

TEST_F(PdfFilePrinterTest, RefusesOrientationsAndCopiesOutOfRange) {
    for (int16_t orientation : {0, 3, -1}) {
        SCOPED_TRACE(orientation);
        EXPECT_THROW(printer_.SetOrientation(orientation), HostError);
        EXPECT_EQ(1, printer_.Orientation());
    }
    for (int16_t copies : {0, -2}) {
        SCOPED_TRACE(copies);
        EXPECT_THROW(printer_.SetCopies(copies), HostError);
        EXPECT_EQ(1, printer_.Copies());
    }
    printer_.SetCopies(5);
    EXPECT_EQ(5, printer_.Copies());
}

}  // namespace
}  // namespace impaginatore::testing
