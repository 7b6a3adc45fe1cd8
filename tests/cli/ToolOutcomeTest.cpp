// impagina's exit status and error line say what happened: output that could not be written
// fails the run instead of passing for success.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "tests/cli/ToolRun.h"

extern char** environ;

namespace impaginatore::testing {
namespace {

class ToolOutcomeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QFile text(Path("text.txt"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("some text\n");
    }

    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    // Runs impagina in the test's folder with its standard output going to `outputFile`.
    ToolResult RunTo(const QStringList& arguments, const QString& outputFile) const {
        QProcess process;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert("IMPAGINATORE_PDF_DIR", dir_.path());
        process.setProcessEnvironment(variables);
        process.setWorkingDirectory(dir_.path());
        process.setStandardOutputFile(outputFile);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(IMPAGINATORE_TOOL), arguments);
        ToolResult result;
        if (!process.waitForStarted(10000) || !process.waitForFinished(60000))
            return result;
        result.err = process.readAllStandardError().toStdString();
        if (process.exitStatus() == QProcess::NormalExit)
            result.status = process.exitCode();
        return result;
    }

    QTemporaryDir dir_;
};

// What each action writes goes through stdio's buffer; on a full device the write fails only
// when the buffer is flushed, at the end.
const std::vector<std::pair<const char*, QStringList>> kWritingActions = {
    {"the page count", {"--count-pages", "text.txt"}},
    {"what fits", {"--fit", "text.txt"}},
    {"the printers, through CUPS", {"--list-printers"}},
    {"the help", {"--help"}},
    {"the version", {"--version"}},
};

TEST_F(ToolOutcomeTest, OutputToAFullDeviceFailsTheRun) {
    for (const auto& [why, arguments] : kWritingActions) {
        SCOPED_TRACE(why);
        const ToolResult result = RunTo(arguments, "/dev/full");
        EXPECT_EQ(1, result.status);
        EXPECT_EQ("impagina: standard output: No space left on device\n", result.err);
    }
}

// Standard output a pipe that nobody reads: the run ends by SIGPIPE, as a filter does, and says
// nothing, whether the signal was left at its default or ignored by the parent (and, for the
// printers, whatever CUPS does with it).
TEST_F(ToolOutcomeTest, AReaderThatWentAwayEndsTheRunBySigpipe) {
    const QByteArray tool = QByteArrayLiteral(IMPAGINATORE_TOOL);
    const QByteArray errFile = QFile::encodeName(Path("err.txt"));
    const QByteArray folder = QFile::encodeName(dir_.path());
    for (const bool ignored : {false, true}) {
        for (const auto& [why, arguments] : kWritingActions) {
            SCOPED_TRACE(std::string(why) + (ignored ? ", SIGPIPE ignored" : ", SIGPIPE default"));
            int pipeEnds[2];
            ASSERT_EQ(0, pipe(pipeEnds));
            close(pipeEnds[0]);  // no reader from the start

            std::vector<QByteArray> bytes = {tool};
            for (const QString& argument : arguments)
                bytes.push_back(argument.toUtf8());
            std::vector<char*> argv;
            for (QByteArray& argument : bytes)
                argv.push_back(argument.data());
            argv.push_back(nullptr);

            posix_spawn_file_actions_t files;
            posix_spawn_file_actions_init(&files);
            posix_spawn_file_actions_adddup2(&files, pipeEnds[1], STDOUT_FILENO);
            posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errFile.constData(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addchdir_np(&files, folder.constData());
            posix_spawnattr_t attributes;
            posix_spawnattr_init(&attributes);
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            struct sigaction ignore {
            }, saved{};
            ignore.sa_handler = SIG_IGN;
            if (ignored) {
                sigaction(SIGPIPE, &ignore, &saved);  // inherited through exec
            } else {
                posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
                posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
            }
            pid_t child = 0;
            const int spawned =
                posix_spawn(&child, tool.constData(), &files, &attributes, argv.data(), environ);
            if (ignored)
                sigaction(SIGPIPE, &saved, nullptr);
            posix_spawn_file_actions_destroy(&files);
            posix_spawnattr_destroy(&attributes);
            close(pipeEnds[1]);
            ASSERT_EQ(0, spawned);
            int status = 0;
            ASSERT_EQ(child, waitpid(child, &status, 0));
            EXPECT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
            if (WIFSIGNALED(status)) {
                EXPECT_EQ(SIGPIPE, WTERMSIG(status));
            }
            QFile err(Path("err.txt"));
            ASSERT_TRUE(err.open(QIODevice::ReadOnly));
            EXPECT_EQ("", err.readAll().toStdString());
        }
    }
}

}  // namespace
}  // namespace impaginatore::testing
