// Qt's real Print dialog over the host's printers on a private cupsd, answered by timers under
// the offscreen platform: the printer, copies and orientation chosen in it become the host's
// current printer and the engine's Copies and Orientation; a cancelled dialog changes nothing.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Impaginatore.h"
#include "host/desktop/CupsPrinter.h"
#include "host/desktop/QtHost.h"
#include "tests/host/CupsJobs.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PdfDocument.h"
#include "tests/host/PrintDialogAnswer.h"

namespace impaginatore::testing {
namespace {

constexpr const char* kLongQueue = "Shared_Office_Printer_On_The_Second_Floor";

class PrintDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!QFileInfo::exists(qEnvironmentVariable("CUPS_SERVER")))
            GTEST_SKIP() << "no private cupsd (it needs root)";
    }
    void TearDown() override {
        host_.QtDialog().SetOnShow(nullptr);
        // Every block the dialog handed back was freed by the engine.
        EXPECT_EQ(0u, host_.QtDialog().OpenBlocks());
    }

    ScopedPdfFolder folder_;
    host::QtHost host_;  // Impaginatore_Test, CUPS's default, is current
    Impaginatore engine_{host_};
};

TEST_F(PrintDialogTest, TheChoiceBecomesTheCurrentPrinterCopiesAndOrientation) {
    struct Row {
        const char* why;
        Answer answer;
    };
    const Row rows[] = {
        {"another queue, landscape, three copies", {"Pausable_Queue", 3, true}},
        {"a queue whose name does not fit the device mode's 32 bytes", {kLongQueue, 2, false}},
        {"the built-in PDF printer", {host::PdfFilePrinter::kDeviceName, 4, true}},
        {"the printer that is current already, back to portrait", {"Impaginatore_Test", 1, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        Offered offered;
        AnswerNextDialog(host_, row.answer, offered);
        EXPECT_TRUE(engine_.ChoosePrinterOptions());
        ASSERT_TRUE(offered.answered);
        EXPECT_EQ(row.answer.printer, host_.Printer()->DeviceName());
        EXPECT_EQ(row.answer.copies, engine_.Copies);
        EXPECT_EQ(row.answer.landscape ? 2 : 1, engine_.Orientation);
    }
}

TEST_F(PrintDialogTest, TheDialogOffersTheCollectionOnTheCurrentPrinterAndHonoursTheFlags) {
    host_.SetPrinter(host_.PdfPrinter());
    Offered offered;
    AnswerNextDialog(host_, {host::PdfFilePrinter::kDeviceName, 1, false}, offered);
    EXPECT_TRUE(engine_.ChoosePrinterOptions());
    ASSERT_TRUE(offered.answered);
    std::vector<std::string> collection;
    for (const auto& printer : host_.Printers())
        collection.push_back(printer->DeviceName());
    EXPECT_EQ(collection, offered.printers);
    EXPECT_EQ(host::PdfFilePrinter::kDeviceName, offered.preselected);
    EXPECT_FALSE(offered.selectionOffered) << "PD_NOSELECTION";
    EXPECT_FALSE(offered.pageRangeOffered) << "PD_NOPAGENUMS";
    EXPECT_FALSE(offered.fileNameShown) << "PD_HIDEPRINTTOFILE";
}

TEST_F(PrintDialogTest, CancelChangesNothing) {
    engine_.Copies = 5;
    engine_.Orientation = 1;
    const std::shared_ptr<Surface> before = host_.Printer();
    Offered offered;
    AnswerNextDialog(host_, {"Pausable_Queue", 3, true, /*accept=*/false}, offered);
    EXPECT_FALSE(engine_.ChoosePrinterOptions());
    ASSERT_TRUE(offered.answered);
    EXPECT_EQ(before, host_.Printer());
    EXPECT_EQ(5, engine_.Copies);
    EXPECT_EQ(1, engine_.Orientation);
}

// The blocks PrintDlgA hands back, read as the published records: the device mode with the name
// cut to its 32-byte field, the orientation and copies; the device names with the full name.
TEST_F(PrintDialogTest, TheBlocksDescribeTheChoice) {
    host::QtPrintDialog& platform = host_.QtDialog();
    Offered offered;
    AnswerNextDialog(host_, {kLongQueue, 7, true}, offered);
    PRINTDLGA record{};
    record.lStructSize = sizeof record;
    record.Flags = PD_NOSELECTION | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE;
    ASSERT_NE(0, platform.PrintDlgA(record));
    EXPECT_EQ(7, record.nCopies);

    ASSERT_GE(platform.GlobalSize(record.hDevMode), sizeof(DEVMODEA_122));
    DEVMODEA_122 mode;
    platform.RtlMoveMemory(&mode, platform.GlobalLock(record.hDevMode), sizeof mode);
    platform.GlobalUnlock(record.hDevMode);
    EXPECT_EQ(std::string(kLongQueue).substr(0, 31),
              std::string(reinterpret_cast<const char*>(mode.dmDeviceName)));
    EXPECT_EQ(2, mode.dmOrientation);
    EXPECT_EQ(7, mode.dmCopies);
    EXPECT_EQ(platform.GlobalSize(record.hDevMode), mode.dmSize);

    const uint32_t size = platform.GlobalSize(record.hDevNames);
    const auto* names = static_cast<const char*>(platform.GlobalLock(record.hDevNames));
    ASSERT_NE(nullptr, names);
    DEVNAMES header;
    std::memcpy(&header, names, sizeof header);
    ASSERT_LT(header.wDeviceOffset, size);
    EXPECT_EQ(kLongQueue, std::string(names + header.wDeviceOffset));
    EXPECT_EQ(0, header.wDefault) << "Impaginatore_Test is the default queue";
    platform.GlobalUnlock(record.hDevNames);

    platform.GlobalFree(record.hDevMode);
    platform.GlobalFree(record.hDevNames);
    EXPECT_EQ(0u, platform.GlobalSize(record.hDevMode));
    EXPECT_EQ(nullptr, platform.GlobalLock(record.hDevNames));
}

// Page size, two-sided printing, colour, collation and a page range chosen in the dialog stay with
// the chosen printer, open the next dialog again, and go with its next job to CUPS.
TEST_F(PrintDialogTest, TheSheetAndChoicesStayWithThePrinterAndReachTheJob) {
    host::QtPrintDialog& platform = host_.QtDialog();
    const auto ask = [&](const Answer& answer, PRINTDLGA& record) {
        Offered offered;
        AnswerNextDialog(host_, answer, offered);
        record.lStructSize = sizeof record;
        record.Flags = PD_NOSELECTION;  // a page range is offered
        const int32_t confirmed = platform.PrintDlgA(record);
        EXPECT_TRUE(offered.answered);
        EXPECT_TRUE(offered.pageRangeOffered);
        platform.GlobalFree(record.hDevMode);
        platform.GlobalFree(record.hDevNames);
        return confirmed;
    };
    Answer answer("Impaginatore_Test", 2);
    answer.sides = "duplexLong";
    answer.colour = "color";
    answer.collate = true;
    answer.range = std::make_pair(2, 3);
    answer.pageSize = "Legal";
    PRINTDLGA record{};
    ASSERT_NE(0, ask(answer, record));
    EXPECT_NE(0u, record.Flags & PD_PAGENUMS);
    EXPECT_EQ(2, record.nFromPage);
    EXPECT_EQ(3, record.nToPage);

    auto queue = std::dynamic_pointer_cast<host::CupsPrinter>(host_.Printer());
    ASSERT_TRUE(queue);
    ASSERT_EQ("Impaginatore_Test", queue->DeviceName());
    const host::JobChoices chosen{host::Sides::LongEdge, true, true, {{2, 3}}};
    EXPECT_EQ(chosen, queue->Choices());
    EXPECT_EQ(QSize(612, 1008), queue->PageSize().sizePoints());

    // The next dialog opens on them: confirmed as it opens, nothing changes.
    PRINTDLGA again{};
    ASSERT_NE(0, ask(Answer("Impaginatore_Test", 2), again));
    EXPECT_EQ(chosen, queue->Choices());
    EXPECT_EQ(QSize(612, 1008), queue->PageSize().sizePoints());

    // Three pages printed through the engine with the copies the dialog returned, as a caller of
    // the dialog applies them.
    engine_.Copies = record.nCopies;
    engine_.DocumentStart();
    for (int page = 1; page <= 3; ++page) {
        engine_.DocumentPrintText(U"page", true);
        if (page < 3)
            engine_.DocumentNewPage();
    }
    engine_.DocumentEnd();
    ASSERT_GT(queue->LastJobId(), 0);
    const QString attributes = WaitForJobEnd(queue->LastJobId());
    const auto read = [&](const char* name) {
        return Attribute(attributes, QString::fromLatin1(name)).toStdString();
    };
    EXPECT_EQ("completed", read("job-state")) << attributes.toStdString();
    EXPECT_EQ("two-sided-long-edge", read("sides"));
    EXPECT_EQ("color", read("print-color-mode"));
    EXPECT_EQ("separate-documents-collated-copies", read("multiple-document-handling"));
    EXPECT_EQ("2", read("copies"));
    EXPECT_EQ("2-3", read("page-ranges"));
    EXPECT_EQ("na_legal_8.5x14in", read("media"));
    const PdfDocument received(SpooledDocument(queue->LastJobId()));
    ASSERT_EQ(3, received.Pages());
    EXPECT_NEAR(1008, received.PageSize(0).height(), 0.5);
    // The engine's own dialog offers no page range: the printer's pages stay as they are, even
    // ranges the dialog could not show.
    host::JobChoices ranges = chosen;
    ranges.pages = {{1, 2}, {4, 4}};
    queue->SetChoices(ranges);
    Offered offered;
    AnswerNextDialog(host_, Answer("Impaginatore_Test", 1), offered);
    ASSERT_TRUE(engine_.ChoosePrinterOptions());
    EXPECT_EQ(ranges.pages, queue->Choices().pages);
}

// The next print goes to the chosen printer with the chosen orientation.
TEST_F(PrintDialogTest, TheNextPrintUsesTheChoice) {
    Offered offered;
    AnswerNextDialog(host_, {host::PdfFilePrinter::kDeviceName, 2, true}, offered);
    ASSERT_TRUE(engine_.ChoosePrinterOptions());
    ASSERT_TRUE(engine_.PrintText(U"Stampa orizzontale"));
    EXPECT_EQ(2, host_.PdfPrinter()->Copies());
    const PdfDocument pdf(host_.PdfPrinter()->LastFile());
    ASSERT_EQ(1, pdf.Pages());
    EXPECT_EQ(QSizeF(842, 595), pdf.PageSize(0));  // A4 turned
    EXPECT_EQ(1u, pdf.Find(0, "orizzontale").size());
}

// A CUPS queue chosen in the dialog, one whose name is longer than the device mode holds: the
// next print is a job on that queue with the copies and the orientation of the choice.
TEST_F(PrintDialogTest, TheNextPrintGoesToTheChosenQueueWithItsSettings) {
    Offered offered;
    AnswerNextDialog(host_, {kLongQueue, 3, true}, offered);
    ASSERT_TRUE(engine_.ChoosePrinterOptions());
    ASSERT_TRUE(engine_.PrintText(U"Stampa sulla coda scelta"));
    auto queue = std::dynamic_pointer_cast<host::CupsPrinter>(host_.Printer());
    ASSERT_TRUE(queue);
    EXPECT_EQ(kLongQueue, queue->DeviceName());
    const int jobId = queue->LastJobId();
    ASSERT_GT(jobId, 0);
    const QString attributes = WaitForJobEnd(jobId);
    EXPECT_EQ(QStringLiteral("3"), Attribute(attributes, QStringLiteral("copies")))
        << attributes.toStdString();
    // CUPS lists the job under that queue: "<queue>-<id>".
    const QString jobs =
        RunTool(QStringLiteral("lpstat"), {"-W", "all", "-o", QString::fromLatin1(kLongQueue)});
    EXPECT_TRUE(jobs.contains(QStringLiteral("%1-%2 ").arg(kLongQueue).arg(jobId)))
        << jobs.toStdString();
    const PdfDocument received(SpooledDocument(jobId));
    ASSERT_EQ(1, received.Pages());
    EXPECT_GT(received.PageSize(0).width(), received.PageSize(0).height());
    EXPECT_EQ(1u, received.Find(0, "scelta").size());
}

}  // namespace
}  // namespace impaginatore::testing
