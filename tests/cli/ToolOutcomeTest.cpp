// impagina's exit status and error line say what happened: output that could not be written,
// and a header or footer that its margin cannot hold, fail the run in one line instead of
// passing for success.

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
#include "tests/host/PdfDocument.h"

extern char** environ;

namespace impaginatore::testing {
namespace {

// Words "h001 h002 ...": about 25 points each at the tool's default 10 points.
std::string Words(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        char word[16];
        std::snprintf(word, sizeof word, "%sh%03d", i > 1 ? " " : "", i);
        text += word;
    }
    return text;
}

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

// A top or bottom margin of 1000 twips (50 points, four lines of 11.5) on a sheet 595 points
// wide: a header or footer whose lines reach past it is refused; one that fits is centred in it,
// clear of the body.
TEST_F(ToolOutcomeTest, AHeaderOrFooterTallerThanItsMarginIsRefused) {
    constexpr double kMargin = 50, kPageHeight = 842;
    struct Row {
        const char* why;
        const char* option;
        int words;
        const char* spacing;
        std::string error;  // empty: it prints
    };
    const std::vector<Row> rows = {
        {"two lines, double spaced: three lines high", "--header", 30, "2", ""},
        {"three lines, single spaced", "--header", 60, "1", ""},
        {"a footer of three lines", "--footer", 60, "1", ""},
        {"three lines double spaced are five lines high", "--header", 60, "2",
         "impagina: --header: the header needs more lines than the top margin holds\n"},
        {"400 words", "--header", 400, "1",
         "impagina: --header: the header needs more lines than the top margin holds\n"},
        {"a footer of 400 words", "--footer", 400, "1",
         "impagina: --footer: the footer needs more lines than the bottom margin holds\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const bool header = std::string(row.option) == "--header";
        QFile::remove(Path("out.pdf"));
        const ToolResult result = RunImpagina(
            {header ? "--top" : "--bottom", "1000", "--spacing", row.spacing, row.option,
             QString::fromStdString(Words(row.words)), "text.txt", "-o", "out.pdf"},
            dir_.path());
        if (!row.error.empty()) {
            EXPECT_EQ(1, result.status);
            EXPECT_EQ(row.error, result.err);
            EXPECT_FALSE(QFile::exists(Path("out.pdf")));
            continue;
        }
        ASSERT_EQ(0, result.status) << result.err;
        const PdfDocument pdf(Path("out.pdf"));
        ASSERT_EQ(1, pdf.Pages());
        int edgeWords = 0;
        for (const PdfWord& word : pdf.Words(0)) {
            if (word.text[0] != 'h') {
                // The body starts at its margin, or ends above the footer's.
                if (header) {
                    EXPECT_GE(word.top, kMargin - 1);
                }
                continue;
            }
            ++edgeWords;
            if (header) {
                EXPECT_GE(word.top, 0);
                EXPECT_LE(word.bottom, kMargin);
            } else {
                EXPECT_GE(word.top, kPageHeight - kMargin);
                EXPECT_LE(word.bottom, kPageHeight);
            }
        }
        EXPECT_EQ(row.words, edgeWords);
    }
}

}  // namespace
}  // namespace impaginatore::testing
