// impagina and a print server that accepts and never answers, or cannot be reached: listing the
// printers, printing on a queue or on the default printer, and counting pages each fail within
// the time limit with one line naming the server (and the setting), nothing printed anywhere;
// SIGINT, SIGTERM and SIGHUP end the wait with their exit status; a job for the PDF printer never
// asks the server.

#include <gtest/gtest.h>

#include <signal.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>

#include "tests/cli/ToolRun.h"
#include "tests/host/PdfDocument.h"
#include "tests/host/SilentServer.h"

namespace impaginatore::testing {
namespace {

class ToolServerWaitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QFile file(dir_.filePath("h.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("hello\n");
    }
    QStringList Files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir_;
};

struct Command {
    QStringList arguments;
    std::string prefix;  // what the error says before the server's fault
};

const Command kCommands[] = {
    {{"--list-printers"}, "the printers cannot be listed: "},
    {{"-P", "Office_Laser", "h.txt"}, "printer \"Office_Laser\": "},
    {{"--count-pages", "h.txt"}, "printer \"CUPS default\": "},
    {{"h.txt"}, "printer \"CUPS default\": "},  // not silently into IMPAGINATORE_PDF_DIR
};

TEST_F(ToolServerWaitTest, SilentAndMissingServersFailEveryCommandNamingThem) {
    struct Row {
        const char* why;
        std::function<std::unique_ptr<SilentServer>()> silent;
        std::string missing;
    };
    const Row rows[] = {
        {"a silent server on loopback", [] { return SilentServer::OnLoopback(); }, ""},
        {"a silent server on a Unix socket",
         [&] { return SilentServer::OnUnixSocket(dir_.filePath("silent.sock").toStdString()); },
         ""},
        {"a socket nobody listens on", nullptr, "/nonexistent/cups.sock"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const std::unique_ptr<SilentServer> silent = row.silent ? row.silent() : nullptr;
        ASSERT_TRUE(!row.silent || silent);
        const std::string address = silent ? silent->Address() : row.missing;
        const std::string reason =
            "the print server " + address +
            (silent ? " did not answer within 0.5 s (IMPAGINATORE_CUPS_TIMEOUT)"
                    : " cannot be reached");
        for (const Command& command : kCommands) {
            SCOPED_TRACE(command.arguments.join(' ').toStdString());
            const QStringList before = Files();
            const ToolResult result = RunImpagina(command.arguments, dir_.path(), {},
                                                  {"CUPS_SERVER=" + QString::fromStdString(address),
                                                   "IMPAGINATORE_CUPS_TIMEOUT=0.5"});
            EXPECT_EQ(1, result.status) << result.err;
            EXPECT_EQ("impagina: " + command.prefix + reason + "\n", result.err);
            EXPECT_EQ("", result.out);
            EXPECT_EQ(before, Files()) << "something was printed";
        }
    }
}

// A job for the built-in PDF printer, to a file or by the printer's name, has nothing to ask the
// print server: it never connects, so a server that does not answer cannot hold it up.
TEST_F(ToolServerWaitTest, AJobForThePdfPrinterNeverConnectsToTheServer) {
    const std::unique_ptr<SilentServer> silent = SilentServer::OnLoopback();
    ASSERT_TRUE(silent);
    const QString pdfFolder = dir_.filePath("pdf");
    struct Row {
        QStringList arguments;
        std::string out;
        QString folder;  // where the PDF goes
    };
    const Row rows[] = {
        {{"-o", "out.pdf", "h.txt"}, "", dir_.path()},
        {{"-q", "-P", "Impaginatore PDF", "h.txt"}, "", pdfFolder},
        {{"-P", "Impaginatore PDF", "--count-pages", "h.txt"}, "1\n", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        ASSERT_TRUE(QDir(pdfFolder).removeRecursively());
        QFile::remove(dir_.filePath("out.pdf"));
        const ToolResult result =
            RunImpagina(row.arguments, dir_.path(), {},
                        {"CUPS_SERVER=" + QString::fromStdString(silent->Address()),
                         "IMPAGINATORE_CUPS_TIMEOUT=0.5", "IMPAGINATORE_PDF_DIR=" + pdfFolder});
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_EQ(row.out, result.out);
        EXPECT_EQ(0, silent->Accepted()) << "the tool connected to the server";
        if (!row.folder.isEmpty()) {
            const QStringList pdfs = QDir(row.folder).entryList({"*.pdf"}, QDir::Files);
            ASSERT_EQ(1, pdfs.size());
            EXPECT_EQ(1u,
                      PdfDocument(QDir(row.folder).filePath(pdfs.front())).Find(0, "hello").size());
        }
    }
}

// The tool waits for a server given all the time in the world; a signal ends the wait at once
// with 128 + its number and one line, as a shell reports a command a signal ended.
TEST_F(ToolServerWaitTest, ASignalEndsTheWaitForTheServer) {
    const std::unique_ptr<SilentServer> silent = SilentServer::OnLoopback();
    ASSERT_TRUE(silent);
    const QString address = QString::fromStdString(silent->Address());
    struct Row {
        int signal;
        int status;
        Command command;
    };
    const Row rows[] = {
        {SIGINT, 130, kCommands[1]}, {SIGTERM, 143, kCommands[1]}, {SIGHUP, 129, kCommands[1]},
        {SIGINT, 130, kCommands[0]}, {SIGTERM, 143, kCommands[3]},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(strsignal(row.signal));
        SCOPED_TRACE(row.command.arguments.join(' ').toStdString());
        const int before = silent->Accepted();
        QProcess process;
        ASSERT_TRUE(StartImpagina(process, row.command.arguments, dir_.path(),
                                  {"CUPS_SERVER=" + address, "IMPAGINATORE_CUPS_TIMEOUT=3600"}));
        // Once the server has its connection, the tool is waiting for the answer.
        for (int i = 0; i < 600 && silent->Accepted() == before; ++i)
            QThread::msleep(50);
        ASSERT_GT(silent->Accepted(), before) << "the tool never connected";
        kill(static_cast<pid_t>(process.processId()), row.signal);
        if (!process.waitForFinished(30000)) {  // a hang guard
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the signal did not end the wait";
            continue;
        }
        EXPECT_EQ(QProcess::NormalExit, process.exitStatus());
        EXPECT_EQ(row.status, process.exitCode());
        EXPECT_EQ("impagina: " + row.command.prefix +
                      "interrupted while waiting for the print server " + silent->Address() + "\n",
                  process.readAllStandardError().toStdString());
        EXPECT_EQ(QStringList{"h.txt"}, Files());
    }
}

}  // namespace
}  // namespace impaginatore::testing
