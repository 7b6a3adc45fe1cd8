// The engine printing on an application's own QPrinter with a PDF output file, read back with
// poppler: the QPrinter's sheet, margins and orientation make the pages, settings changed after
// wrapping are honoured at the next job, orientation and copies are the QPrinter's own, it
// measures as the host's other printers, its faults are the device error, and one engine can
// print on it alone.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "engine/Impaginatore.h"
#include "host/desktop/ApplicationPrinter.h"
#include "host/desktop/OwnPrinterHost.h"
#include "host/desktop/PagedPreview.h"
#include "host/desktop/QtHost.h"
#include "host/printing/PictureFile.h"
#include "surface/HostError.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PdfDocument.h"
#include "tests/host/TestPictures.h"

namespace impaginatore::testing {
namespace {

// Numbered words, so that every one can be found again: "w1 w2 ... wN".
std::u32string NumberedWords(int count) {
    std::u32string text;
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            text += U' ';
        for (char c : "w" + std::to_string(i))
            text += static_cast<char32_t>(c);
    }
    return text;
}

std::vector<std::string> WordsOf(int count) {
    std::vector<std::string> words;
    for (int i = 1; i <= count; ++i)
        words.push_back("w" + std::to_string(i));
    return words;
}

class ApplicationPrinterTest : public ::testing::Test {
  protected:
    ApplicationPrinterTest() : qprinter_(QPrinter::HighResolution) {
        // Every setting the pages depend on is set here, none left to the machine's paper,
        // locale or CUPS.
        qprinter_.setOutputFormat(QPrinter::PdfFormat);
        qprinter_.setOutputFileName(File("report.pdf"));
        qprinter_.setPageSize(QPageSize(QPageSize::Letter));
        qprinter_.setPageOrientation(QPageLayout::Landscape);
        qprinter_.setPageMargins(QMarginsF(36, 36, 36, 36), QPageLayout::Point);
        qprinter_.setDuplex(QPrinter::DuplexLongSide);
        printer_ = host_.WrapPrinter(qprinter_);
        host_.SetPrinter(printer_);
        font_ = std::make_shared<StdFont>("Arial", 12);
    }

    QString File(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

    // An engine on the host, with margins of 1 inch and the test's font.
    std::unique_ptr<Impaginatore> NewEngine() {
        auto engine = std::make_unique<Impaginatore>(host_);
        engine->ScalaMargini = 5;
        engine->LeftMargin = engine->RightMargin = engine->TopMargin = engine->DownMargin = 1;
        engine->SetFont(font_);
        return engine;
    }

    QTemporaryDir dir_;
    ScopedPdfFolder pdfFolder_;  // the built-in PDF printer, if anything used it, writes here
    host::QtHost host_;          // no CUPS server is configured in these tests
    QPrinter qprinter_;
    std::shared_ptr<host::ApplicationPrinter> printer_;
    std::shared_ptr<StdFont> font_;
};

// Letter landscape with 0.5 in margins, duplex long edge, into the QPrinter's file: the pages are
// 792 x 612 pt, the text starts 1 in inside the QPrinter's printable area, and every word is
// there, over more than one page.
TEST_F(ApplicationPrinterTest, PrintsOnTheQPrintersSheetIntoItsFile) {
    // A file already there is replaced by the job.
    {
        QFile old(File("report.pdf"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("not a PDF");
    }
    qprinter_.setDocName(QStringLiteral("Relazione trimestrale"));
    auto engine = NewEngine();
    engine->Orientation = printer_->Orientation();  // keep the QPrinter's landscape
    const int kWords = 1200;
    ASSERT_TRUE(engine->PrintText(NumberedWords(kWords)));

    EXPECT_EQ(File("report.pdf"), printer_->LastFile());
    const PdfDocument pdf(File("report.pdf"));
    EXPECT_EQ("Relazione trimestrale", pdf.Title());
    ASSERT_GE(pdf.Pages(), 2);
    for (int page = 0; page < pdf.Pages(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        EXPECT_EQ(QSizeF(792, 612), pdf.PageSize(page));
        const std::vector<PdfLine> lines = pdf.Lines(page);
        ASSERT_FALSE(lines.empty());
        // The QPrinter's margin of 36 pt, then the engine's of 72 pt.
        EXPECT_NEAR(108, lines.front().top, kPositionTolerance);
        for (const PdfLine& line : lines) {
            EXPECT_NEAR(108, line.Left(), kPositionTolerance);
            EXPECT_LE(line.Right(), 792 - 108 + kPositionTolerance);
        }
    }
    EXPECT_EQ(WordsOf(kWords), pdf.Words());
    // The QPrinter is as the application set it. (Its duplex is a queue's setting: Qt keeps
    // none for the PDF format, and a file carries none.)
    EXPECT_EQ(QPageLayout::Landscape, qprinter_.pageLayout().orientation());
}

// The drawing area is the QPrinter's printable area in twips, read each time it is asked: the
// layout the application set after wrapping counts.
TEST_F(ApplicationPrinterTest, ItsAreaIsTheQPrintersPrintableAreaNow) {
    struct Row {
        const char* why;
        QPageSize::PageSizeId size;
        QPageLayout::Orientation orientation;
        QMarginsF margins;  // in points
        bool fullPage;
        float width, height;  // twips
    };
    const Row rows[] = {
        {"Letter landscape, 36 pt margins",
         QPageSize::Letter,
         QPageLayout::Landscape,
         {36, 36, 36, 36},
         false,
         (792 - 72) * 20,
         (612 - 72) * 20},
        {"Letter portrait, uneven margins",
         QPageSize::Letter,
         QPageLayout::Portrait,
         {72, 18, 36, 54},
         false,
         (612 - 108) * 20,
         (792 - 72) * 20},
        // The sheet in the whole points that the PDF's page size gives it too (148 x 210 mm).
        {"A5 portrait as a full page: the margins do not count",
         QPageSize::A5,
         QPageLayout::Portrait,
         {36, 36, 36, 36},
         true,
         420 * 20,
         595 * 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        qprinter_.setFullPage(row.fullPage);
        qprinter_.setPageSize(QPageSize(row.size));
        qprinter_.setPageOrientation(row.orientation);
        qprinter_.setPageMargins(row.margins, QPageLayout::Point);
        EXPECT_NEAR(row.width, printer_->ScaleWidth(), 1);
        EXPECT_NEAR(row.height, printer_->ScaleHeight(), 1);
        EXPECT_EQ(row.orientation == QPageLayout::Landscape ? 2 : 1, printer_->Orientation());
    }
}

// Paper size, margins and the output file changed after wrapping make the next job; a page size
// changed during a job makes the pages begun after it.
TEST_F(ApplicationPrinterTest, ChangesToTheQPrinterCountFromTheNextJobOrPage) {
    auto engine = NewEngine();
    engine->Orientation = 1;
    qprinter_.setPageSize(QPageSize(QPageSize::A5));
    qprinter_.setPageMargins(QMarginsF(), QPageLayout::Point);
    qprinter_.setOutputFileName(File("a5.pdf"));
    ASSERT_TRUE(engine->DocumentStart());
    ASSERT_TRUE(engine->DocumentPrintText(U"Prima pagina"));
    qprinter_.setPageSize(QPageSize(QPageSize::A4));
    qprinter_.setOutputFileName(File("ignored.pdf"));  // the job's file is chosen at its start
    EXPECT_EQ(File("a5.pdf").toStdString(), printer_->DeviceName());
    ASSERT_TRUE(engine->DocumentNewPage());
    ASSERT_TRUE(engine->DocumentPrintText(U"Seconda pagina"));
    ASSERT_TRUE(engine->DocumentEnd());
    EXPECT_EQ(File("ignored.pdf").toStdString(), printer_->DeviceName());

    EXPECT_FALSE(QFile::exists(File("ignored.pdf")));
    EXPECT_FALSE(QFile::exists(File("report.pdf")));
    const PdfDocument pdf(File("a5.pdf"));
    ASSERT_EQ(2, pdf.Pages());
    EXPECT_EQ(QSizeF(420, 595), pdf.PageSize(0));
    EXPECT_EQ(QSizeF(595, 842), pdf.PageSize(1));
    EXPECT_EQ(1u, pdf.Find(0, "Prima").size());
    // With no margins on the QPrinter, the engine's 1 in is measured from the sheet's corner.
    ASSERT_EQ(1u, pdf.Find(1, "Seconda").size());
    EXPECT_NEAR(72, pdf.Find(1, "Seconda").front().left, kPositionTolerance);

    // Without a document name the job has the host's name.
    EXPECT_EQ(host_.PdfPrinter()->JobName().toStdString(), pdf.Title());

    // The next job goes to the file the QPrinter names now, with the name it gives now.
    qprinter_.setDocName(QStringLiteral("Terzo documento"));
    ASSERT_TRUE(engine->PrintText(U"Terza"));
    const PdfDocument next(File("ignored.pdf"));
    ASSERT_EQ(1, next.Pages());
    EXPECT_EQ(QSizeF(595, 842), next.PageSize(0));
    EXPECT_EQ("Terzo documento", next.Title());
}

// Orientation and copies live in the QPrinter: an engine made on it starts with its copies, and
// the engine's Orientation and Copies, applied at DocumentStart as on every printer, are written
// into it. Values the host refuses change nothing.
TEST_F(ApplicationPrinterTest, OrientationAndCopiesAreTheQPrintersOwn) {
    qprinter_.setCopyCount(3);
    auto engine = NewEngine();
    EXPECT_EQ(3, engine->Copies);

    engine->Orientation = 1;  // the engine's own choice turns the QPrinter
    engine->Copies = 2;
    ASSERT_TRUE(engine->PrintText(U"Ritratto"));
    EXPECT_EQ(QPageLayout::Portrait, qprinter_.pageLayout().orientation());
    EXPECT_EQ(2, qprinter_.copyCount());
    const PdfDocument pdf(File("report.pdf"));
    ASSERT_EQ(1, pdf.Pages());
    EXPECT_EQ(QSizeF(612, 792), pdf.PageSize(0));

    for (int16_t orientation : {0, 3}) {
        EXPECT_THROW(printer_->SetOrientation(orientation), HostError);
        EXPECT_EQ(QPageLayout::Portrait, qprinter_.pageLayout().orientation());
    }
    try {
        printer_->SetCopies(0);
        ADD_FAILURE() << "copies 0 were taken";
    } catch (const HostError& error) {
        EXPECT_EQ(ErrorCode::InvalidArgument, error.Code());
    }
    EXPECT_EQ(2, qprinter_.copyCount());
}

// It measures as the built-in printer does, with the printers' twips metrics whatever the
// QPrinter's resolution, and a preview of it holds the pages that its paper does.
TEST_F(ApplicationPrinterTest, MeasuresAsTheHostsPrintersAndItsPreviewEqualsThePaper) {
    qprinter_.setResolution(300);
    host_.PdfPrinter()->SetFont(font_);
    printer_->SetFont(font_);
    const std::u32string sample = U"Misura della stampante, fi ffl AVA.";
    EXPECT_EQ(host_.PdfPrinter()->TextWidth(sample), printer_->TextWidth(sample));
    EXPECT_EQ(host_.PdfPrinter()->TextHeight(U"A"), printer_->TextHeight(U"A"));

    const std::u32string text = NumberedWords(900);
    auto preview = std::make_shared<host::PreviewPrinter>(printer_);
    host_.SetPrinter(preview);
    auto engine = NewEngine();
    engine->Orientation = 2;
    ASSERT_TRUE(engine->PrintText(text));
    host_.SetPrinter(printer_);
    ASSERT_TRUE(engine->PrintText(text));
    const PdfDocument pdf(File("report.pdf"));
    ASSERT_GE(pdf.Pages(), 2);
    ASSERT_EQ(static_cast<size_t>(pdf.Pages()), preview->Pages().size());
    for (const auto& page : preview->Pages()) {
        EXPECT_NEAR(printer_->ScaleWidth(), page->ScaleWidth(), 1);
        EXPECT_NEAR(printer_->ScaleHeight(), page->ScaleHeight(), 1);
    }
}

// A QPrinter with nowhere to print and an output file that cannot be written fail the engine's
// call with the device error naming the printer; nothing is written, and a file already at the
// QPrinter's name is left as it was.
TEST_F(ApplicationPrinterTest, FaultsAreTheDeviceError) {
    {
        QFile kept(File("kept.pdf"));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("kept");
    }
    struct Row {
        const char* why;
        QString file;
        std::string message;  // a part of the error's message
    };
    const Row rows[] = {
        {"a PDF format without an output file", QString(), "has no output file"},
        {"a file in a folder that is not there", File("missing/out.pdf"),
         "cannot write the PDF file"},
        {"a file whose folder is a file", File("kept.pdf") + QStringLiteral("/out.pdf"),
         "cannot write the PDF file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        qprinter_.setOutputFileName(row.file);  // an empty name may turn it native: set after
        qprinter_.setOutputFormat(QPrinter::PdfFormat);
        auto engine = NewEngine();
        try {
            engine->PrintText(U"Niente");
            ADD_FAILURE() << "the job was reported printed";
        } catch (const HostError& error) {
            EXPECT_EQ(ErrorCode::DeviceError, error.Code());
            EXPECT_NE(std::string::npos, std::string(error.what()).find(row.message))
                << error.what();
        }
    }
    EXPECT_EQ(QStringList{QStringLiteral("kept.pdf")}, QDir(dir_.path()).entryList(QDir::Files));
    QFile kept(File("kept.pdf"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ("kept", kept.readAll());
}

// A GrayScale QPrinter's job is drawn in grey: red text, a picture of coloured blocks and a red
// picture from a JPEG file render without a coloured pixel; in colour they keep theirs.
TEST_F(ApplicationPrinterTest, AGreyQPrinterPrintsInGrey) {
    QFile jpeg(File("blocks.jpg"));
    ASSERT_TRUE(jpeg.open(QIODevice::WriteOnly));
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    jpeg.write(Encoded(red, "JPEG"));
    jpeg.close();
    const Picture fromJpeg = host::LoadPicture(File("blocks.jpg"));
    ASSERT_TRUE(fromJpeg.Jpeg());  // drawn from its file's bytes, unless in grey

    for (const QPrinter::ColorMode mode : {QPrinter::GrayScale, QPrinter::Color}) {
        const bool grey = mode == QPrinter::GrayScale;
        SCOPED_TRACE(grey ? "grey" : "colour");
        qprinter_.setColorMode(mode);
        auto engine = NewEngine();
        engine->Orientation = 2;
        engine->ForeColor = 255;  // red
        ASSERT_TRUE(engine->DocumentStart());
        ASSERT_TRUE(engine->DocumentPrintText(U"Testo rosso"));
        ASSERT_TRUE(engine->DocumentPrintPicture(ColourBlocks()));
        ASSERT_TRUE(engine->DocumentPrintPicture(fromJpeg));
        ASSERT_TRUE(engine->DocumentEnd());

        const QImage page = PdfDocument(File("report.pdf")).Render(0);
        int coloured = 0, inked = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const QColor pixel = page.pixelColor(x, y);
                const int spread = std::max({pixel.red(), pixel.green(), pixel.blue()}) -
                                   std::min({pixel.red(), pixel.green(), pixel.blue()});
                coloured += spread > 2 ? 1 : 0;
                inked += pixel != QColor(Qt::white) ? 1 : 0;
            }
        }
        EXPECT_GT(inked, 2 * 150 * 75);  // the two pictures at least
        if (grey)
            EXPECT_EQ(0, coloured);
        else
            EXPECT_GT(coloured, 2 * 150 * 75 / 2);
    }
}

// Handed to one engine through a host of its own, the QPrinter takes that engine's jobs, while
// the program's current printer, and the engines on it, stay where they were.
TEST_F(ApplicationPrinterTest, OneEngineCanPrintOnItAlone) {
    host_.SetPrinter(host_.PdfPrinter());
    host_.PdfPrinter()->SetOutputFile(File("built-in.pdf"));
    host::OwnPrinterHost own(host_, printer_);
    Impaginatore onQPrinter(own);
    Impaginatore onHost(host_);
    onQPrinter.Orientation = 2;
    ASSERT_TRUE(onQPrinter.PrintText(U"Sulla stampante dell'applicazione"));
    ASSERT_TRUE(onHost.PrintText(U"Sulla stampante del programma"));

    EXPECT_EQ(host_.PdfPrinter(), host_.Printer());
    EXPECT_EQ(printer_, own.Printer());
    const PdfDocument application(File("report.pdf"));
    ASSERT_EQ(1, application.Pages());
    EXPECT_EQ(QSizeF(792, 612), application.PageSize(0));
    EXPECT_EQ(1u, application.Find(0, "dell'applicazione").size());
    const PdfDocument builtIn(File("built-in.pdf"));
    ASSERT_EQ(1, builtIn.Pages());
    EXPECT_EQ(QSizeF(595, 842), builtIn.PageSize(0));
    EXPECT_EQ(1u, builtIn.Find(0, "programma").size());

    EXPECT_THROW(own.SetPrinter(nullptr), HostError);
    EXPECT_EQ(printer_, own.Printer());
}

}  // namespace
}  // namespace impaginatore::testing
