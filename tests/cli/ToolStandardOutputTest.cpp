// impagina -o -: the PDF goes to standard output, whatever it is (a pipe, a regular file opened
// by "> file" or ">> file"), never to a file named "-"; a terminal is refused before anything is
// printed, standard output that is one of the inputs too, and a job that fails says so.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/cli/ToolRun.h"
#include "tests/host/FileEntries.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

class ToolStandardOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(WriteFile(Path("in.txt"), "hello standard output\n"));
    }
    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    // The words of the PDF in `bytes`, page after page; a note when it is not a PDF.
    std::string TextOf(const QByteArray& bytes) const {
        if (!bytes.startsWith("%PDF-"))
            return "<not a PDF: " + bytes.left(20).toStdString() + ">";
        const QString copy = Path(QStringLiteral("read-back.pdf"));
        if (!WriteFile(copy, bytes))
            return "<cannot copy>";
        std::string text;
        try {
            PdfDocument document(copy);
            for (int page = 0; page < document.Pages(); ++page) {
                for (const PdfWord& word : document.Words(page))
                    text += (text.empty() ? "" : " ") + word.text;
            }
        } catch (const std::exception& error) {
            text = std::string("<unreadable PDF: ") + error.what() + ">";
        }
        QFile::remove(copy);
        return text;
    }

    // Runs impagina in the folder, standard output sent to `output` (opened in `mode`).
    ToolResult RunInto(const QStringList& arguments, const QString& output,
                       QIODevice::OpenMode mode = QIODevice::Truncate) const {
        QProcess process;
        process.setWorkingDirectory(dir_.path());
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(output, mode);
        return RunToEnd(process, QStringLiteral(IMPAGINATORE_TOOL), arguments, {}, 60000);
    }

    QTemporaryDir dir_;
};

TEST_F(ToolStandardOutputTest, EverySpellingWritesThePdfIntoAPipe) {
    for (const QStringList& spelling : {QStringList{"-o", "-"}, QStringList{"-o-"},
                                        QStringList{"--output", "-"}, QStringList{"--output=-"}}) {
        SCOPED_TRACE(spelling.join(u' ').toStdString());
        const ToolResult result = RunImpagina(QStringList{"in.txt"} + spelling, dir_.path());
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_EQ("", result.err);
        EXPECT_EQ("hello standard output", TextOf(QByteArray::fromStdString(result.out)));
        EXPECT_FALSE(QFile::exists(Path("-"))) << "a file named \"-\" was made";
    }
}

TEST_F(ToolStandardOutputTest, StandardInputToStandardOutputIsAFilter) {
    const ToolResult result = RunImpagina({"-o", "-"}, dir_.path(), "piped text\n");
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ("piped text", TextOf(QByteArray::fromStdString(result.out)));
}

// "> out.pdf" and ">> out.pdf": the file the shell opened is written where it stands; it keeps
// its inode (nothing is renamed over it) and, appended to, what it held before.
TEST_F(ToolStandardOutputTest, ARegularFileIsWrittenWhereItStands) {
    const QString out = Path("out.pdf");
    ASSERT_TRUE(WriteFile(out, "old contents that are longer than nothing\n"));
    struct stat before {};
    ASSERT_EQ(0, stat(QFile::encodeName(out).constData(), &before));

    ToolResult result = RunInto({"in.txt", "-o", "-"}, out, QIODevice::Truncate);
    ASSERT_EQ(0, result.status) << result.err;
    QByteArray written = Contents(out);
    EXPECT_EQ("hello standard output", TextOf(written));
    struct stat after {};
    ASSERT_EQ(0, stat(QFile::encodeName(out).constData(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino) << "the file was replaced, not written into";

    const QByteArray prefix = "kept before the PDF\n";
    ASSERT_TRUE(WriteFile(out, prefix));
    result = RunInto({"in.txt", "-o", "-"}, out, QIODevice::Append);
    ASSERT_EQ(0, result.status) << result.err;
    written = Contents(out);
    EXPECT_TRUE(written.startsWith(prefix)) << written.left(40).toStdString();
    EXPECT_EQ("hello standard output", TextOf(written.mid(prefix.size())));
    EXPECT_EQ((Names{"in.txt", "out.pdf"}), Entries(dir_.path())) << "something else was made";
}

TEST_F(ToolStandardOutputTest, StandardOutputThatIsTheInputIsRefused) {
    const QByteArray original = Contents(Path("in.txt"));
    const ToolResult result = RunInto({"in.txt", "-o", "-"}, Path("in.txt"), QIODevice::Append);
    EXPECT_EQ(1, result.status) << result.err;
    EXPECT_EQ(
        "impagina: standard output is the input file 'in.txt': it would be replaced by the "
        "PDF\n",
        result.err);
    EXPECT_EQ(original, Contents(Path("in.txt")));
}

TEST_F(ToolStandardOutputTest, ATerminalIsRefusedBeforePrinting) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        GTEST_SKIP() << "no pseudo-terminal here";
    const QString terminal = QString::fromLocal8Bit(ptsname(master));
    const ToolResult result = RunInto({"in.txt", "-o", "-"}, terminal, QIODevice::Append);
    // Whatever reached the terminal: nothing should have.
    fcntl(master, F_SETFL, O_NONBLOCK);
    char shown[256];
    const ssize_t got = read(master, shown, sizeof shown);
    close(master);
    EXPECT_EQ(1, result.status) << result.err;
    EXPECT_EQ("impagina: standard output is a terminal: not writing a PDF there\n", result.err);
    EXPECT_LE(got, 0) << std::string(shown, size_t(std::max<ssize_t>(got, 0)));
}

// With standard input still open (a terminal the user has not typed in yet), the refusal does
// not wait for the text.
TEST_F(ToolStandardOutputTest, ATerminalIsRefusedBeforeStandardInputIsRead) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        GTEST_SKIP() << "no pseudo-terminal here";
    QProcess process;
    process.setWorkingDirectory(dir_.path());
    process.setStandardOutputFile(QString::fromLocal8Bit(ptsname(master)), QIODevice::Append);
    process.start(QStringLiteral(IMPAGINATORE_TOOL), {"-o", "-"});
    ASSERT_TRUE(process.waitForStarted(10000));
    const bool finished = process.waitForFinished(30000);  // standard input stays open
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    close(master);
    ASSERT_TRUE(finished) << "impagina waited for standard input";
    EXPECT_EQ(1, process.exitCode());
    EXPECT_EQ("impagina: standard output is a terminal: not writing a PDF there\n",
              process.readAllStandardError().toStdString());
}

TEST_F(ToolStandardOutputTest, AFailedJobSaysSoAndExitsNonZero) {
    // Margins wider than the sheet: nothing can be laid out.
    const QString out = Path("out.pdf");
    const ToolResult result = RunInto({"in.txt", "--left", "30", "--unit", "cm", "-o", "-"}, out);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(1, std::count(result.err.begin(), result.err.end(), '\n')) << result.err;
    EXPECT_FALSE(Contents(out).startsWith("%PDF-")) << "a PDF was written for a failed job";

    // Standard output that refuses the bytes (a full disk): the job fails with the reason.
    if (QFile::exists(QStringLiteral("/dev/full"))) {
        const ToolResult full =
            RunInto({"in.txt", "-o", "-"}, QStringLiteral("/dev/full"), QIODevice::WriteOnly);
        EXPECT_EQ(1, full.status);
        EXPECT_EQ(1, std::count(full.err.begin(), full.err.end(), '\n')) << full.err;
        EXPECT_NE(std::string::npos, full.err.find("standard output: No space left on device"))
            << full.err;
    }
}

// A reader that goes away ends the tool as it ends any filter: by SIGPIPE, not a success.
TEST_F(ToolStandardOutputTest, AReaderThatGoesAwayEndsTheRun) {
    std::string words;
    for (int i = 0; i < 40000; ++i)
        words += "word" + std::to_string(i) + (i % 12 == 11 ? "\n" : " ");
    ASSERT_TRUE(WriteFile(Path("long.txt"), QByteArray::fromStdString(words)));
    QProcess shell;
    shell.setWorkingDirectory(dir_.path());
    shell.start(QStringLiteral("bash"),
                {"-c", QStringLiteral("'%1' long.txt -o - | head -c 100 >/dev/null; "
                                      "echo ${PIPESTATUS[0]}")
                           .arg(QStringLiteral(IMPAGINATORE_TOOL))});
    ASSERT_TRUE(shell.waitForFinished(120000));
    const std::string status = shell.readAllStandardOutput().trimmed().toStdString();
    EXPECT_EQ("141", status) << shell.readAllStandardError().toStdString();  // 128 + SIGPIPE

    // With SIGPIPE ignored (inherited so), the write meets EPIPE: the end is the same.
    shell.start(QStringLiteral("bash"),
                {"-c", QStringLiteral("trap '' PIPE; '%1' long.txt -o - 2>err.txt | head -c 100 "
                                      ">/dev/null; echo ${PIPESTATUS[0]}")
                           .arg(QStringLiteral(IMPAGINATORE_TOOL))});
    ASSERT_TRUE(shell.waitForFinished(120000));
    EXPECT_EQ("141", shell.readAllStandardOutput().trimmed().toStdString())
        << Contents(Path("err.txt")).toStdString();
}

}  // namespace
}  // namespace impaginatore::testing
