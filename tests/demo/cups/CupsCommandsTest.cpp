// The window's commands on CUPS queues of a private cupsd (the host tests' fixture): what a queue
// receives is the document exactly as sent, read back with poppler; Qt's real Print dialog is
// answered by a timer.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPushButton>
#include <QThread>
#include <chrono>
#include <memory>
#include <vector>

#include "demo/PrinterForm.h"
#include "demo/Translations.h"
#include "host/desktop/CupsPrinter.h"
#include "host/desktop/PagedPreview.h"
#include "host/desktop/PreviewDialog.h"
#include "host/desktop/QtHost.h"
#include "tests/demo/AnsweredPreviewShell.h"
#include "tests/demo/DialogTexts.h"
#include "tests/demo/RecordingShell.h"
#include "tests/host/CupsJobs.h"
#include "tests/host/PdfDocument.h"
#include "tests/host/PrintDialogAnswer.h"

namespace impaginatore::testing {
namespace {

// The document of job `jobId` as CUPS received it, once it is there (at most 30 s).
QString ReceivedDocument(int jobId) {
    const QString path = SpooledDocument(jobId);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!QFileInfo::exists(path) && std::chrono::steady_clock::now() < deadline)
        QThread::msleep(50);
    return path;
}

TEST(CupsCommands, TheComposedDocumentReachesTheDefaultQueueOnThreePages) {
    if (!QFileInfo::exists(ServerDir() + QStringLiteral("/cups.sock")))
        GTEST_SKIP() << "no private cupsd (it needs root): " << ServerDir().toStdString();
    host::QtHost host;
    auto queue = std::dynamic_pointer_cast<host::CupsPrinter>(host.Printer());
    ASSERT_NE(nullptr, queue) << "the server's default queue is the current printer";
    RecordingShell shell;
    demo::PrinterForm form(host, shell,
                           QFileInfo(QStringLiteral(IMPAGINATORE_SAMPLE_TEXT_FILE)).path());

    form.Command1->click();
    EXPECT_EQ("", shell.Describe());
    ASSERT_GT(queue->LastJobId(), 0);
    const PdfDocument pdf(ReceivedDocument(queue->LastJobId()));
    EXPECT_EQ(3, pdf.Pages());
    EXPECT_FALSE(pdf.Words(2).empty());

    form.Cm_StampaImmagine->click();
    EXPECT_EQ("", shell.Describe());
    const PdfDocument picture(ReceivedDocument(queue->LastJobId()));
    EXPECT_EQ(1, picture.Pages());
}

// "Scelta Stampante" in Qt's real dialog picks a queue, two copies, landscape; "Stampa Solo
// Testo" then prints the sample there with those settings, and "Anteprima" shows its pages on
// that queue's landscape printable area.
TEST(CupsCommands, TheQueueChosenInTheDialogPrintsTheSampleAndSizesThePreview) {
    if (!QFileInfo::exists(ServerDir() + QStringLiteral("/cups.sock")))
        GTEST_SKIP() << "no private cupsd (it needs root): " << ServerDir().toStdString();
    const std::string chosen = "Shared_Office_Printer_On_The_Second_Floor";
    host::QtHost host;
    AnsweredPreviewShell shell;
    demo::PrinterForm form(host, shell,
                           QFileInfo(QStringLiteral(IMPAGINATORE_SAMPLE_TEXT_FILE)).path());

    Offered offered;
    AnswerNextDialog(host, {chosen, 2, true}, offered);
    form.Cm_ScegliStampante->click();
    ASSERT_TRUE(offered.answered);
    auto queue = std::dynamic_pointer_cast<host::CupsPrinter>(host.Printer());
    ASSERT_NE(nullptr, queue);
    EXPECT_EQ(chosen, queue->DeviceName());

    form.Cm_StampaTxt->click();
    EXPECT_EQ("", shell.messages);
    const int jobId = queue->LastJobId();
    ASSERT_GT(jobId, 0);
    const QString attributes = WaitForJobEnd(jobId);
    EXPECT_EQ(QStringLiteral("2"), Attribute(attributes, QStringLiteral("copies")))
        << attributes.toStdString();
    const PdfDocument pdf(ReceivedDocument(jobId));
    ASSERT_GE(pdf.Pages(), 1);
    EXPECT_GT(pdf.PageSize(0).width(), pdf.PageSize(0).height());
    EXPECT_FALSE(pdf.Words(0).empty());

    std::vector<std::shared_ptr<host::PictureBox>> pages;
    std::shared_ptr<Surface> previewedFor;
    shell.answer = [&](host::PreviewDialog& dialog) {
        pages = dialog.Preview().Pages();
        previewedFor = dialog.Printer();
    };
    form.Cm_Anteprima->click();
    EXPECT_EQ("", shell.messages);
    EXPECT_EQ(queue, previewedFor) << "the preview is of the queue chosen";
    EXPECT_EQ(static_cast<size_t>(pdf.Pages()), pages.size()) << "the pages the queue printed";
    for (const auto& page : pages) {
        EXPECT_EQ(queue->ScaleWidth(), page->ScaleWidth());
        EXPECT_EQ(queue->ScaleHeight(), page->ScaleHeight());
        EXPECT_GT(page->ScaleWidth(), page->ScaleHeight());
    }
    EXPECT_EQ(jobId, queue->LastJobId()) << "a preview sends no job";
}

// On a CUPS queue the Print dialog and its properties show Qt's texts in Italian too. What the
// queue itself says is the driver's, in the driver's words: its make and model, its location
// and the options of the Advanced page.
TEST(CupsCommands, ThePrintDialogOfAQueueShowsQtsTextsInItalian) {
    if (!QFileInfo::exists(ServerDir() + QStringLiteral("/cups.sock")))
        GTEST_SKIP() << "no private cupsd (it needs root): " << ServerDir().toStdString();
    host::QtHost host;
    ASSERT_NE(nullptr, std::dynamic_pointer_cast<host::CupsPrinter>(host.Printer()));
    RecordingShell shell;
    demo::PrinterForm form(host, shell,
                           QFileInfo(QStringLiteral(IMPAGINATORE_SAMPLE_TEXT_FILE)).path());
    const QStringList drivers = {QStringLiteral("type"), QStringLiteral("location"),
                                 QStringLiteral("cupsPropertiesPage")};
    const DialogTexts english = ReadPrintDialog(host, form, drivers);
    const demo::ItalianTranslations translations;
    ASSERT_TRUE(translations.Loaded());
    const DialogTexts italian = ReadPrintDialog(host, form, drivers);
    EXPECT_EQ("", shell.Describe());
    ExpectEveryCaptionTranslated(english, italian);
    EXPECT_EQ("Proprietà della stampante", italian.properties.at("QPrintPropertiesDialog title"));
    EXPECT_EQ("Avanzate", italian.properties.at("QTabWidget tabs[2]"));
}

}  // namespace
}  // namespace impaginatore::testing
