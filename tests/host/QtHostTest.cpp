// The Qt host on a machine without CUPS (no server configured, none running at libcups's local
// default): the PDF printer is the whole collection, and a queue cannot fake success.

#include <gtest/gtest.h>

#include "engine/Impaginatore.h"
#include "host/desktop/CupsPrinter.h"
#include "host/desktop/QtHost.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PrintDialogAnswer.h"

namespace impaginatore::testing {
namespace {

TEST(QtHostWithoutCups, ThePdfPrinterIsTheCollectionAndTheCurrentPrinter) {
    host::QtHost host;
    const auto printers = host.Printers();
    ASSERT_EQ(1u, printers.size());
    EXPECT_EQ(host.PdfPrinter(), printers[0]);
    EXPECT_EQ(host.PdfPrinter(), host.Printer());
    EXPECT_EQ(host::PdfFilePrinter::kDeviceName, host.Printer()->DeviceName());
    EXPECT_THROW(host.SetPrinter(nullptr), HostError);
    EXPECT_EQ(host.PdfPrinter(), host.Printer());
}

TEST(QtHostWithoutCups, EngineDefaultsComeFromThePdfPrinter) {
    host::QtHost host;
    Impaginatore engine(host);
    EXPECT_EQ(host.PdfPrinter(), engine.ChoosenPrinter);
    EXPECT_EQ(1, engine.Copies);
    EXPECT_EQ(0, engine.ForeColor);
    EXPECT_EQ(host.PdfPrinter()->Font(), engine.Font());  // the same object, not a copy
}

TEST(QtHostWithoutCups, JobNameReachesThePrinters) {
    host::QtHost host;
    host.SetJobName(QStringLiteral("Monthly report"));
    EXPECT_EQ(QStringLiteral("Monthly report"), host.PdfPrinter()->JobName());
}

// A queue on a server that cannot be reached raises at the first output; EndDoc raises too, and
// nothing is sent.
TEST(QtHostWithoutCups, AQueueOnAnUnreachableServerRaisesADeviceError) {
    host::CupsPrinter queue("Office_Laser");
    EXPECT_GT(queue.ScaleWidth(), 0);  // a sheet to lay out on, even unseen
    for (const char* call : {"Print", "NewPage"}) {
        SCOPED_TRACE(call);
        try {
            if (std::string(call) == "Print")
                queue.Print(U"text");
            else
                queue.NewPage();
            ADD_FAILURE() << call << " succeeded";
        } catch (const HostError& error) {
            EXPECT_EQ(ErrorCode::DeviceError, error.Code());
            const std::string message = error.what();
            EXPECT_NE(std::string::npos, message.find("Office_Laser")) << message;
            EXPECT_NE(std::string::npos, message.find("cannot be reached")) << message;
        }
    }
    EXPECT_FALSE(queue.JobOpen());
    EXPECT_THROW(queue.EndDoc(), HostError);
    EXPECT_EQ(0, queue.LastJobId());
}

// Qt's real Print dialog with no CUPS queue: the PDF printer is all it offers; choosing it with
// copies and landscape gives them to the engine.
TEST(QtHostWithoutCups, ThePrintDialogOffersThePdfPrinter) {
    host::QtHost host;
    Impaginatore engine(host);
    Offered offered;
    AnswerNextDialog(host, {host::PdfFilePrinter::kDeviceName, 2, true}, offered);
    EXPECT_TRUE(engine.ChoosePrinterOptions());
    ASSERT_TRUE(offered.answered);
    EXPECT_EQ(std::vector<std::string>{host::PdfFilePrinter::kDeviceName}, offered.printers);
    EXPECT_EQ(host.PdfPrinter(), host.Printer());
    EXPECT_EQ(2, engine.Copies);
    EXPECT_EQ(2, engine.Orientation);
    EXPECT_EQ(0u, host.QtDialog().OpenBlocks());
}

// A record of the wrong size is refused before any dialog shows.
TEST(QtHostWithoutCups, ThePrintDialogRefusesARecordOfAnotherSize) {
    host::QtHost host;
    bool shown = false;
    host.QtDialog().SetOnShow([&](QPrintDialog&) { shown = true; });
    PRINTDLGA record{};
    record.lStructSize = 66 + 4;
    EXPECT_EQ(0, host.QtDialog().PrintDlgA(record));
    EXPECT_FALSE(shown);
    EXPECT_EQ(0u, record.hDevMode);
    EXPECT_EQ(0u, host.QtDialog().OpenBlocks());
}

}  // namespace
}  // namespace impaginatore::testing
