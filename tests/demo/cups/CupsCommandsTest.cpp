// The window's commands on a CUPS queue of a private cupsd (the host tests' fixture): what the
// queue receives is the document exactly as sent, read back with poppler.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPushButton>
#include <QThread>
#include <chrono>

#include "demo/PrinterForm.h"
#include "host/CupsPrinter.h"
#include "host/QtHost.h"
#include "tests/demo/RecordingShell.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

QString ServerDir() {
    return QFileInfo(qEnvironmentVariable("CUPS_SERVER")).path();
}

// The document of job `jobId` as CUPS received it, once it is there (at most 30 s).
QString SpooledDocument(int jobId) {
    const QString path =
        QStringLiteral("%1/spool/d%2-001").arg(ServerDir()).arg(jobId, 5, 10, QChar(u'0'));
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
    const PdfDocument pdf(SpooledDocument(queue->LastJobId()));
    EXPECT_EQ(3, pdf.Pages());
    EXPECT_FALSE(pdf.Words(2).empty());

    form.Cm_StampaImmagine->click();
    EXPECT_EQ("", shell.Describe());
    const PdfDocument picture(SpooledDocument(queue->LastJobId()));
    EXPECT_EQ(1, picture.Pages());
}

}  // namespace
}  // namespace impaginatore::testing
