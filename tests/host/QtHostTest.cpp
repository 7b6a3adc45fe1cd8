// The Qt host on a machine whose CUPS server does not answer (CUPS_SERVER points at a socket
// nobody listens on): the PDF printer is the whole collection, and a queue cannot fake success.

#include <gtest/gtest.h>

#include "engine/Impaginatore.h"
#include "host/CupsPrinter.h"
#include "host/QtHost.h"
#include "tests/host/HostTestSupport.h"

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

}  // namespace
}  // namespace impaginatore::testing
