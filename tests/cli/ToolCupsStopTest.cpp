// A cupsd of the test's own, stopped (SIGSTOP) in the middle of impagina's upload of a large job:
// the tool, blocked in its send, ends by its time limit, or at once on SIGINT, SIGTERM or SIGHUP
// with 128 + the signal; it reports the job as not printed, never as sent, and asks the server
// to cancel it. Once the server runs again (SIGCONT), the job is cancelled and nothing printed.
// With the server running and only the upload stalled, the server confirms the cancellation.
// The stop comes at a known point: the tool talks to the server through a relay that stops
// passing the upload after its first 256 KiB, and stops the server then.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "tests/cli/ToolRun.h"
#include "tests/host/CupsJobs.h"
#include "tests/host/FreezingRelay.h"
#include "tests/host/PrivateCupsdScript.h"

namespace impaginatore::testing {
namespace {

constexpr size_t kFreezeAfter = 256 * 1024;

class ToolCupsStopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "a cupsd of the test's own needs root";
        server_ = QDir::temp().filePath(
            QStringLiteral("impaginatore-stop-cupsd-%1").arg(QCoreApplication::applicationPid()));
        const QString log = Script(QStringLiteral("start"));
        ASSERT_TRUE(QFileInfo::exists(Socket())) << log.toStdString();
        QFile pid(server_ + QStringLiteral("/cupsd.pid"));
        ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
        cupsd_ = pid.readAll().trimmed().toInt();
        ASSERT_GT(cupsd_, 0);
        // The jobs are read back from this server (CupsJobs.h asks the one CUPS_SERVER names).
        savedServer_ = qgetenv("CUPS_SERVER");
        qputenv("CUPS_SERVER", QFile::encodeName(Socket()));

        // A job of some megabytes: a picture of noise, which does not compress, at 200 dpi.
        QImage noise(1000, 1000, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < noise.height(); ++y) {
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, random.generate() | 0xff000000u);
        }
        noise.setDotsPerMeterX(7874);
        noise.setDotsPerMeterY(7874);
        ASSERT_TRUE(noise.save(dir_.filePath("noise.png")));
        QFile text(dir_.filePath("h.txt"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("below the noise\n");
    }
    void TearDown() override {
        if (cupsd_ > 0) {
            kill(cupsd_, SIGCONT);
            qputenv("CUPS_SERVER", savedServer_);
            Script(QStringLiteral("stop"));
        }
    }

    QString Socket() const { return server_ + QStringLiteral("/cups.sock"); }
    QString Script(const QString& action) const { return RunPrivateCupsdScript(action, server_); }

    QTemporaryDir dir_;
    QString server_;
    pid_t cupsd_ = 0;
    QByteArray savedServer_;
};

TEST_F(ToolCupsStopTest, AnUploadToAStoppedServerEndsAndItsJobIsCancelled) {
    const QString relayPath = QDir::temp().filePath(
        QStringLiteral("impaginatore-relay-%1.sock").arg(QCoreApplication::applicationPid()));
    // What the error says became of the job: a server that runs confirms the cancellation; a
    // stopped one cannot, within the time it is given.
    auto unconfirmed = [&](const QString& wait) {
        return QStringLiteral(
                   "nothing was printed; the cancellation of job (\\d+) is not "
                   "confirmed: ") +
               QRegularExpression::escape(QStringLiteral("the print server ") + relayPath +
                                          QStringLiteral(" did not answer within ") + wait);
    };
    const QString interrupted =
        QStringLiteral("interrupted while sending the job to the print server ");
    struct Row {
        const char* why;
        bool stopServer;  // at the stall; else the server runs and only the upload stalls
        int signal;       // 0: none, the time limit ends the wait
        int status;
        QString limit;    // IMPAGINATORE_CUPS_TIMEOUT
        QString cause;    // what the error says happened, after the printer
        QString outcome;  // a pattern: what became of the job
    };
    const Row rows[] = {
        {"the time limit", true, 0, 1, "1",
         "the print server " + relayPath + " did not answer within 1 s (IMPAGINATORE_CUPS_TIMEOUT)",
         unconfirmed("1 s (IMPAGINATORE_CUPS_TIMEOUT)")},
        {"SIGINT", true, SIGINT, 130, "30", interrupted + relayPath, unconfirmed("5 s")},
        {"SIGTERM", true, SIGTERM, 143, "30", interrupted + relayPath, unconfirmed("5 s")},
        {"SIGHUP", true, SIGHUP, 129, "30", interrupted + relayPath, unconfirmed("5 s")},
        {"SIGINT, the server running", false, SIGINT, 130, "30", interrupted + relayPath,
         "nothing was printed, and job (\\d+) is cancelled"},
    };
    const QString printed = server_ + QStringLiteral("/out/Impaginatore_Test.prn");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const FreezingRelay relay(relayPath.toStdString(), Socket().toStdString(), kFreezeAfter,
                                  [this, &row] {
                                      if (row.stopServer)
                                          kill(cupsd_, SIGSTOP);
                                  });
        ASSERT_TRUE(relay.Listening());
        QProcess tool;
        ASSERT_TRUE(StartImpagina(
            tool, {"-P", "Impaginatore_Test", "--picture", "noise.png", "h.txt"}, dir_.path(),
            {"CUPS_SERVER=" + relayPath, "IMPAGINATORE_CUPS_TIMEOUT=" + row.limit}));
        const bool blocked = relay.WaitUntilTheClientIsBlocked(60);
        EXPECT_TRUE(blocked) << "the upload did not stall";
        if (blocked && row.signal != 0)
            kill(static_cast<pid_t>(tool.processId()), row.signal);
        const bool ended = tool.waitForFinished(60000);  // a hang guard
        if (!ended) {
            tool.kill();
            tool.waitForFinished();
        }
        kill(cupsd_, SIGCONT);
        ASSERT_TRUE(ended) << "the tool did not end";
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_EQ(QProcess::NormalExit, tool.exitStatus());
        EXPECT_EQ(row.status, tool.exitCode()) << err.toStdString();
        const QRegularExpression expected(
            QStringLiteral("^impagina: printer \"Impaginatore_Test\": ") +
            QRegularExpression::escape(row.cause) + QStringLiteral("; ") + row.outcome +
            QStringLiteral("\n$"));
        const QRegularExpressionMatch match = expected.match(err);
        ASSERT_TRUE(match.hasMatch()) << err.toStdString();

        // Running again, the server takes a cancellation it was sent while stopped.
        const int job = match.captured(1).toInt();
        const QString attributes = WaitForJobEnd(job);
        const QString state = Attribute(attributes, QStringLiteral("job-state"));
        EXPECT_TRUE(state == u"canceled" || state == u"aborted") << attributes.toStdString();
        EXPECT_FALSE(QFileInfo::exists(SpooledDocument(job))) << "the server holds the document";
        EXPECT_FALSE(QFileInfo::exists(printed)) << "something was printed";
    }
}

// The upload is cut off and its cancellation never reaches the server (its socket is gone once
// the upload stalls): nothing but the cut-off document reaches the server, which drops it when
// it runs again, so the job never prints. (A tool that ended the document on an interrupt, or
// sent the rest, would have it printed.)
TEST_F(ToolCupsStopTest, ACutOffUploadNeverPrintsEvenWhenItsCancellationIsLost) {
    const QString relayPath = QDir::temp().filePath(
        QStringLiteral("impaginatore-relay-%1.sock").arg(QCoreApplication::applicationPid()));
    FreezingRelay* stopping = nullptr;
    const FreezingRelay relay(relayPath.toStdString(), Socket().toStdString(), kFreezeAfter,
                              [this, &stopping] {
                                  kill(cupsd_, SIGSTOP);
                                  stopping->StopAccepting();
                              });
    stopping = const_cast<FreezingRelay*>(&relay);
    ASSERT_TRUE(relay.Listening());
    QProcess tool;
    ASSERT_TRUE(StartImpagina(tool, {"-P", "Impaginatore_Test", "--picture", "noise.png", "h.txt"},
                              dir_.path(),
                              {"CUPS_SERVER=" + relayPath, "IMPAGINATORE_CUPS_TIMEOUT=30"}));
    ASSERT_TRUE(relay.WaitUntilTheClientIsBlocked(60)) << "the upload did not stall";
    kill(static_cast<pid_t>(tool.processId()), SIGINT);
    const bool ended = tool.waitForFinished(60000);  // a hang guard
    if (!ended) {
        tool.kill();
        tool.waitForFinished();
    }
    kill(cupsd_, SIGCONT);
    ASSERT_TRUE(ended);
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_EQ(130, tool.exitCode());
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("; nothing was printed; the cancellation of job (\\d+) "
                                          "is not confirmed: the print server ") +
                           QRegularExpression::escape(relayPath) +
                           QStringLiteral(" cannot be reached\n$"))
            .match(err);
    ASSERT_TRUE(match.hasMatch()) << err.toStdString();

    // The server has dealt with the cut-off upload once its request file is gone from the spool.
    const QDir spool(server_ + QStringLiteral("/spool"));
    const QRegularExpression requestFile(QStringLiteral("^[0-9a-f]{8}$"));
    bool dropped = false;
    for (int i = 0; i < 200 && !dropped; ++i) {
        dropped = spool.entryList(QDir::Files).filter(requestFile).isEmpty();
        if (!dropped)
            QThread::msleep(100);
    }
    EXPECT_TRUE(dropped) << spool.entryList(QDir::Files).join(' ').toStdString();
    const int job = match.captured(1).toInt();
    const QString attributes = JobAttributes(job);
    const QString state = Attribute(attributes, QStringLiteral("job-state"));
    EXPECT_TRUE(state == u"pending-held" || state == u"pending" || state == u"aborted" ||
                state == u"canceled")
        << attributes.toStdString();
    EXPECT_FALSE(QFileInfo::exists(SpooledDocument(job))) << "the server took the document";
    EXPECT_FALSE(QFileInfo::exists(server_ + QStringLiteral("/out/Impaginatore_Test.prn")))
        << "something was printed";
}

}  // namespace
}  // namespace impaginatore::testing
