// The file of impagina's CUPS job has no name in the temporary folder, from its first byte to its
// end: nothing is left there when the job is sent, when the queue refuses it, or when the tool
// is killed (kill -9) while the job is drawn.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <string>
#include <vector>

#include "tests/cli/ToolRun.h"
#include "tests/host/CupsJobs.h"
#include "tests/host/FileEntries.h"

namespace impaginatore::testing {
namespace {

class ToolCupsJobFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!QFileInfo::exists(ServerDir() + QStringLiteral("/cups.sock")))
            GTEST_SKIP() << "no private cupsd (it needs root): " << ServerDir().toStdString();
    }
    QString TemporaryVariable() const { return QStringLiteral("TMPDIR=") + temporary_.path(); }

    QTemporaryDir dir_;
    QTemporaryDir temporary_;  // the tool's temporary folder
};

TEST_F(ToolCupsJobFileTest, NothingIsLeftWhenTheJobIsSentOrRefused) {
    struct Row {
        const char* why;
        QString queue;
        int status;
    };
    const std::vector<Row> rows = {
        {"a job sent", "Impaginatore_Test", 0},
        {"a job the queue refuses", "Rejecting_Queue", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const ToolResult result =
            RunImpagina({"-P", row.queue}, dir_.path(), "job file\n", {TemporaryVariable()});
        EXPECT_EQ(row.status, result.status) << result.err;
        EXPECT_EQ(Names{}, Entries(temporary_.path()));
    }
}

TEST_F(ToolCupsJobFileTest, AKilledJobLeavesNothing) {
    std::string text;
    for (int i = 0; text.size() < (4u << 20); ++i)
        text += "w" + std::to_string(i) + (i % 12 == 11 ? "\n" : " ");
    ASSERT_TRUE(WriteFile(QDir(dir_.path()).filePath("long.txt"), QByteArray::fromStdString(text)));
    QProcess process;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("TMPDIR"), temporary_.path());
    process.setProcessEnvironment(variables);
    process.setWorkingDirectory(dir_.path());
    process.start(QStringLiteral(IMPAGINATORE_TOOL),
                  {"--quiet", "-P", "Impaginatore_Test", "long.txt"});
    ASSERT_TRUE(process.waitForStarted(10000));
    // Killed once its job file in the temporary folder holds some pages; it has no name there.
    const QString fds = QStringLiteral("/proc/%1/fd").arg(process.processId());
    bool writing = false;
    Names named;
    for (int i = 0; i < 60000 && !writing && process.state() == QProcess::Running; ++i) {
        for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::System | QDir::Files)) {
            struct stat status {};
            writing =
                writing || (fd.symLinkTarget().startsWith(temporary_.path()) &&
                            ::stat(QFile::encodeName(fd.filePath()).constData(), &status) == 0 &&
                            status.st_size > 20000);
        }
        named = Entries(temporary_.path());
        if (!writing)
            QThread::usleep(500);
    }
    ASSERT_TRUE(writing) << "the job never started writing";
    ASSERT_EQ(QProcess::Running, process.state()) << "the job ended before it could be killed";
    EXPECT_EQ(Names{}, named) << "the job file has a name while it is drawn";
    ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(QProcess::CrashExit, process.exitStatus());
    EXPECT_EQ(Names{}, Entries(temporary_.path()));
}

}  // namespace
}  // namespace impaginatore::testing
