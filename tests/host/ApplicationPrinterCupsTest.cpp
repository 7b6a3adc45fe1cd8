// An application's QPrinter on a queue of the private cupsd (private-cupsd.sh, run as a CTest
// fixture): the job goes the CUPS printers' way with the QPrinter's sheet, copies, duplex and
// colour mode, and a queue that cannot print fails the engine's call with the device error.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <string>

#include "engine/Impaginatore.h"
#include "host/desktop/ApplicationPrinter.h"
#include "host/desktop/QtHost.h"
#include "surface/HostError.h"
#include "tests/host/CupsJobs.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

// Fixture for tests that need a running print server; QueuePrinter gives them a QPrinter set up
// the way an application would do it, before the host wraps it.
class ApplicationPrinterCupsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The server's socket file serves as the sign that it was started. A skip in SetUp also
        // keeps the test body from running, so machines without the server report skipped tests,
        // not failed ones.
        if (!QFileInfo::exists(ServerDir() + QStringLiteral("/cups.sock")))
            GTEST_SKIP() << "no private cupsd (it needs root): " << ServerDir().toStdString();
    }

    // A QPrinter on `queue`, Letter landscape, as an application sets one up.
    static std::unique_ptr<QPrinter> QueuePrinter(const QString& queue) {
        auto printer =
            std::make_unique<QPrinter>(QPrinterInfo::printerInfo(queue), QPrinter::HighResolution);
        // Native output makes the QPrinter address the queue instead of writing a PDF file.
        printer->setOutputFormat(QPrinter::NativeFormat);
        printer->setPageSize(QPageSize(QPageSize::Letter));
        printer->setPageOrientation(QPageLayout::Landscape);
        return printer;
    }
};

// Each row sets duplex, colour and copies on the QPrinter only, then reads them back from the
// finished job's attributes. What arrives there must have passed through the wrapped printer and
// the engine.
TEST_F(ApplicationPrinterCupsTest, TheJobCarriesTheQPrintersSettings) {
    struct Row {
        const char* why;
        QPrinter::DuplexMode duplex;
        QPrinter::ColorMode colour;
        int copies;
        const char* sides;
        const char* colourMode;
        const char* docName;  // the job's name, or empty for the host's
    };
    const Row rows[] = {
        {"long edge, grey, two copies", QPrinter::DuplexLongSide, QPrinter::GrayScale, 2,
         "two-sided-long-edge", "monochrome", "Bilancio"},
        {"short edge, colour, one copy", QPrinter::DuplexShortSide, QPrinter::Color, 1,
         "two-sided-short-edge", "color", ""},
        {"one side, grey, three copies", QPrinter::DuplexNone, QPrinter::GrayScale, 3, "one-sided",
         "monochrome", ""},
    };
    host::QtHost host;
    // The fallback name: it is expected in the rows whose docName is empty, while "Bilancio" must
    // win over it.
    host.SetJobName(QStringLiteral("Stampa applicazione"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const auto qprinter = QueuePrinter(QStringLiteral("Impaginatore_Test"));
        qprinter->setDuplex(row.duplex);
        qprinter->setColorMode(row.colour);
        qprinter->setCopyCount(row.copies);
        qprinter->setDocName(QString::fromUtf8(row.docName));
        // A precondition, not the check itself: if the QPrinter didn't keep the duplex mode, the
        // later comparison of "sides" would say nothing about the host.
        ASSERT_EQ(row.duplex, qprinter->duplex()) << "the queue's driver offers no such duplex";
        const auto printer = host.WrapPrinter(*qprinter);
        host.SetPrinter(printer);
        EXPECT_EQ("Impaginatore_Test", printer->DeviceName());

        // The engine is created after SetPrinter, and its Copies must already hold the QPrinter's
        // count at that point.
        Impaginatore engine(host);
        EXPECT_EQ(row.copies, engine.Copies);
        // The engine has an Orientation of its own; taking over the printer's keeps the landscape
        // sheet that the page sizes below expect.
        engine.Orientation = printer->Orientation();
        ASSERT_TRUE(engine.DocumentStart());
        ASSERT_TRUE(engine.DocumentPrintText(U"Prima pagina"));
        ASSERT_TRUE(engine.DocumentNewPage());
        ASSERT_TRUE(engine.DocumentPrintText(U"Seconda pagina"));
        ASSERT_TRUE(engine.DocumentEnd());
        const int jobId = printer->LastJobId();
        // Without a job number there is nothing to wait for or look up, so the test stops here.
        ASSERT_GT(jobId, 0);

        // Printing goes on in the server after DocumentEnd returns, so the state and the spooled
        // document are read only once the job has ended.
        const QString attributes = WaitForJobEnd(jobId);
        const auto attribute = [&](const char* name) {
            return Attribute(attributes, QString::fromUtf8(name)).toStdString();
        };
        EXPECT_EQ("completed", attribute("job-state")) << attributes.toStdString();
        EXPECT_EQ(std::to_string(row.copies), attribute("copies")) << attributes.toStdString();
        EXPECT_EQ(row.sides, attribute("sides")) << attributes.toStdString();
        EXPECT_EQ(row.colourMode, attribute("print-color-mode")) << attributes.toStdString();
        // *row.docName is the first character, zero for an empty string, which selects the host's
        // job name.
        EXPECT_EQ(*row.docName ? row.docName : "Stampa applicazione", attribute("job-name"))
            << attributes.toStdString();

        const PdfDocument received(SpooledDocument(jobId));
        // Two pages even in the row with three copies: the count travels as a job attribute and
        // the pages are not repeated in the document.
        ASSERT_EQ(2, received.Pages());
        // Letter is 612 by 792 points upright, so landscape pages must be 792 wide and 612 high.
        for (int page = 0; page < 2; ++page)
            EXPECT_EQ(QSizeF(792, 612), received.PageSize(page)) << "page " << page + 1;
        EXPECT_EQ(1u, received.Find(0, "Prima").size());
        EXPECT_EQ(1u, received.Find(1, "Seconda").size());
    }
}

// PrintText is expected to throw, not to return false: a queue that can't print is a device error,
// while false is what the engine returns for a call made in the wrong document state.
TEST_F(ApplicationPrinterCupsTest, AStoppedQueueIsTheDeviceError) {
    host::QtHost host;
    const auto qprinter = QueuePrinter(QStringLiteral("Stopped_Queue"));
    const auto printer = host.WrapPrinter(*qprinter);
    host.SetPrinter(printer);
    Impaginatore engine(host);
    try {
        engine.PrintText(U"Niente");
        ADD_FAILURE() << "the job was reported printed";
    } catch (const HostError& error) {
        EXPECT_EQ(ErrorCode::DeviceError, error.Code());
        // The message has to name both the queue and the reason, so that a user with several
        // printers can tell which one to look at.
        const std::string message = error.what();
        EXPECT_NE(std::string::npos, message.find("printer \"Stopped_Queue\"")) << message;
        EXPECT_NE(std::string::npos, message.find("stopped")) << message;
    }
    // Zero means that no job was created.
    EXPECT_EQ(0, printer->LastJobId());
}

}  // namespace
}  // namespace impaginatore::testing
