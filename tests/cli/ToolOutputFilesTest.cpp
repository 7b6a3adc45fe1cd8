// impagina's output files, end to end: a device, FIFO or standard output named by -o is written
// into and never replaced, the mode of the PDF is the umask's or the replaced file's, an output
// that is one of the inputs is refused, a folder that is not one is named, and the file is
// synced before it takes its name (seen with strace).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/cli/ToolRun.h"
#include "tests/host/FileEntries.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

class ToolOutputFilesTest : public ::testing::Test {
  protected:
    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    // Whether `bytes` are a PDF whose first page has the word "hello".
    ::testing::AssertionResult IsHelloPdf(const QByteArray& bytes) const {
        if (!bytes.startsWith("%PDF-"))
            return ::testing::AssertionFailure() << "not a PDF: " << bytes.left(40).toStdString();
        const QString copy = Path(QStringLiteral("copy-for-poppler.pdf"));
        if (!WriteFile(copy, bytes))
            return ::testing::AssertionFailure() << "cannot write " << copy.toStdString();
        const size_t found = PdfDocument(copy).Find(0, "hello").size();
        QFile::remove(copy);
        if (found != 1)
            return ::testing::AssertionFailure() << "\"hello\" found " << found << " times";
        return ::testing::AssertionSuccess();
    }

    // Runs impagina in the folder with standard input and output from and to files when given.
    ToolResult RunRedirected(const QStringList& arguments, const QString& inputFile,
                             const QString& outputFile,
                             QIODevice::OpenMode outputMode = QIODevice::Truncate) const {
        QProcess process;
        SetUpImpagina(process, dir_.path());
        process.setStandardInputFile(inputFile.isEmpty() ? QProcess::nullDevice() : inputFile);
        if (!outputFile.isEmpty())
            process.setStandardOutputFile(outputFile, outputMode);
        return RunToEnd(process, QStringLiteral(IMPAGINATORE_TOOL), arguments, {}, 60000);
    }

    QTemporaryDir dir_;
};

bool OneLine(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n') == 1 && text.ends_with('\n');
}

// As root, -o names a device node (made here, like /dev/null and /dev/full): the PDF is written
// into it, the node stays, and a device that refuses the bytes fails the run with the reason.
TEST_F(ToolOutputFilesTest, DevicesAreWrittenIntoNeverReplaced) {
    if (geteuid() != 0)
        GTEST_SKIP() << "making device nodes needs root";
    ASSERT_TRUE(WriteFile(Path("h.txt"), "hello\n"));
    if (mknod(QFile::encodeName(Path("null")).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        mknod(QFile::encodeName(Path("full")).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
        GTEST_SKIP() << "cannot make device nodes here: " << std::strerror(errno);
    }
    const int probe = open(QFile::encodeName(Path("null")).constData(), O_WRONLY | O_CLOEXEC);
    if (probe < 0)
        GTEST_SKIP() << "device nodes cannot be opened here (nodev?): " << std::strerror(errno);
    close(probe);
    ASSERT_TRUE(QFile::link(Path("null"), Path("link-to-null")));
    struct Row {
        const char* why;
        QString output;
        int status;
        std::string reason;  // in the one line of a failure
    };
    const std::vector<Row> rows = {
        {"the null device", "null", 0, ""},
        {"a link to the null device", "link-to-null", 0, ""},
        {"the full device: the disk is full", "full", 1, "No space left on device"},
    };
    const Names before = Entries(dir_.path());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const ToolResult result = RunImpagina({"h.txt", "-o", row.output}, dir_.path());
        EXPECT_EQ(row.status, result.status) << result.err;
        if (row.status == 0) {
            EXPECT_EQ("", result.err);
        } else {
            EXPECT_TRUE(OneLine(result.err)) << result.err;
            EXPECT_EQ(0u, result.err.rfind("impagina: printer \"Impaginatore PDF\": ", 0))
                << result.err;
            EXPECT_NE(std::string::npos, result.err.find(row.reason)) << result.err;
        }
        EXPECT_TRUE(S_ISCHR(EntryMode(Path("null"))));
        EXPECT_TRUE(S_ISCHR(EntryMode(Path("full"))));
        EXPECT_TRUE(S_ISLNK(EntryMode(Path("link-to-null"))));
        EXPECT_EQ(before, Entries(dir_.path())) << "nothing is made or left";
    }
}

// A FIFO, and a link to the tool's standard output (what /dev/stdout is) when that is a pipe
// and when it is a regular file: each receives the PDF, and stays what it was. With standard
// output closed the link is kept too, and the run fails.
TEST_F(ToolOutputFilesTest, FifosAndStandardOutputAreWrittenInto) {
    ASSERT_TRUE(WriteFile(Path("h.txt"), "hello\n"));
    ASSERT_EQ(0, mkfifo(QFile::encodeName(Path("fifo")).constData(), 0644));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/fd/1"), Path("stdout")));
    const Names before = Entries(dir_.path());
    {
        SCOPED_TRACE("a FIFO read by another program");
        QProcess reader;
        reader.start(QStringLiteral("cat"), {Path("fifo")});
        ASSERT_TRUE(reader.waitForStarted(10000));
        const ToolResult result = RunImpagina({"h.txt", "-o", "fifo"}, dir_.path());
        // A reader that was never given a writer would wait for ever: the wait is bounded.
        if (!reader.waitForFinished(30000)) {
            reader.kill();
            reader.waitForFinished();
        }
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_TRUE(IsHelloPdf(reader.readAllStandardOutput()));
        EXPECT_TRUE(S_ISFIFO(EntryMode(Path("fifo"))));
    }
    {
        SCOPED_TRACE("a link to standard output, a pipe");
        const ToolResult result = RunImpagina({"h.txt", "-o", "stdout"}, dir_.path());
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_TRUE(IsHelloPdf(QByteArray::fromStdString(result.out)));
    }
    const QString captured = Path("captured.pdf");
    {
        SCOPED_TRACE("a link to standard output, a regular file (\"> file\")");
        ASSERT_TRUE(WriteFile(captured, QByteArray(100000, 'x')));
        const ToolResult result = RunRedirected({"h.txt", "-o", "stdout"}, {}, captured);
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_TRUE(IsHelloPdf(Contents(captured)));
    }
    const QString log = Path("log");
    {
        SCOPED_TRACE("a link to standard output, a regular file appended to (\">> file\")");
        ASSERT_TRUE(WriteFile(log, "earlier output\n"));
        const ToolResult result =
            RunRedirected({"h.txt", "-o", "stdout"}, {}, log, QIODevice::Append);
        EXPECT_EQ(0, result.status) << result.err;
        const QByteArray bytes = Contents(log);
        EXPECT_TRUE(bytes.startsWith("earlier output\n%PDF-")) << bytes.left(40).toStdString();
        EXPECT_TRUE(IsHelloPdf(bytes.mid(15)));
    }
    {
        SCOPED_TRACE("a link to standard output, closed: the link leads nowhere");
        QProcess process;
        process.setWorkingDirectory(dir_.path());
        process.start(QStringLiteral("sh"),
                      {"-c", QStringLiteral("exec %1 h.txt -o stdout >&-").arg(IMPAGINATORE_TOOL)});
        ASSERT_TRUE(process.waitForFinished(60000));
        const std::string err = process.readAllStandardError().toStdString();
        EXPECT_EQ(1, process.exitCode()) << err;
        EXPECT_TRUE(OneLine(err)) << err;
        EXPECT_EQ(
            0u, err.rfind("impagina: printer \"Impaginatore PDF\": cannot write the PDF file ", 0))
            << err;
    }
    EXPECT_TRUE(S_ISLNK(EntryMode(Path("stdout"))));
    Names after = before;
    after.insert(after.end(), {"captured.pdf", "log"});
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, Entries(dir_.path()));
}

// `(umask 077; impagina h.txt -o u.pdf)` makes a private file, and a file that was private stays
// private when it is replaced.
TEST_F(ToolOutputFilesTest, TheModeIsTheUmasksOrTheReplacedFiles) {
    ASSERT_TRUE(WriteFile(Path("h.txt"), "hello\n"));
    struct Row {
        const char* why;
        mode_t mask;
        std::optional<mode_t> existing;
        mode_t expected;
    };
    const std::vector<Row> rows = {
        {"a new file under umask 077", 077, std::nullopt, 0600},
        {"a new file under umask 022", 022, std::nullopt, 0644},
        {"an existing 0600 file", 022, 0600, 0600},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        QFile::remove(Path("u.pdf"));
        if (row.existing) {
            ASSERT_TRUE(WriteFile(Path("u.pdf"), "private", *row.existing));
        }
        const ScopedUmask mask(row.mask);
        const ToolResult result = RunImpagina({"h.txt", "-o", "u.pdf"}, dir_.path());
        ASSERT_EQ(0, result.status) << result.err;
        EXPECT_EQ(row.expected, Permissions(Path("u.pdf")));
        EXPECT_TRUE(IsHelloPdf(Contents(Path("u.pdf"))));
    }
}

// `impagina notes.txt -o notes.txt` and its variants through links and standard input fail with
// one line, and every input keeps its bytes.
TEST_F(ToolOutputFilesTest, AnOutputThatIsAnInputIsRefused) {
    ASSERT_TRUE(WriteFile(Path("notes.txt"), "my notes\n"));
    ASSERT_TRUE(WriteFile(Path("other.txt"), "other notes\n"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(Path("picture.png"), "PNG"));
    const QByteArray pictureBytes = Contents(Path("picture.png"));
    ASSERT_TRUE(QFile::link(Path("notes.txt"), Path("link.txt")));
    ASSERT_EQ(0, link(QFile::encodeName(Path("notes.txt")).constData(),
                      QFile::encodeName(Path("hard.txt")).constData()));
    struct Row {
        const char* why;
        QStringList arguments;
        QString standardInput;  // a file, or empty
        std::string message;
    };
    const std::string replaced = ": it would be replaced by the PDF\n";
    const std::vector<Row> rows = {
        {"the same name",
         {"notes.txt", "-o", "notes.txt"},
         {},
         "impagina: --output 'notes.txt' is the input file 'notes.txt'" + replaced},
        {"an output that links to the input",
         {"notes.txt", "-o", "link.txt"},
         {},
         "impagina: --output 'link.txt' is the input file 'notes.txt'" + replaced},
        {"an input that links to the output",
         {"link.txt", "-o", "notes.txt"},
         {},
         "impagina: --output 'notes.txt' is the input file 'link.txt'" + replaced},
        {"a second name of the same file",
         {"hard.txt", "-o", "notes.txt"},
         {},
         "impagina: --output 'notes.txt' is the input file 'hard.txt'" + replaced},
        {"the second of two inputs",
         {"other.txt", "notes.txt", "-o", "./notes.txt"},
         {},
         "impagina: --output './notes.txt' is the input file 'notes.txt'" + replaced},
        {"standard input read from the output",
         {"-o", "notes.txt"},
         Path("notes.txt"),
         "impagina: --output 'notes.txt' is standard input" + replaced},
        {"the picture",
         {"--picture", "picture.png", "notes.txt", "-o", "picture.png"},
         {},
         "impagina: --output 'picture.png' is the picture of --picture 'picture.png'" + replaced},
    };
    const Names before = Entries(dir_.path());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const ToolResult result = RunRedirected(row.arguments, row.standardInput, {});
        EXPECT_EQ(1, result.status);
        EXPECT_EQ(row.message, result.err);
        EXPECT_EQ("my notes\n", Contents(Path("notes.txt")));
        EXPECT_EQ("other notes\n", Contents(Path("other.txt")));
        EXPECT_EQ(pictureBytes, Contents(Path("picture.png")));
        EXPECT_EQ(before, Entries(dir_.path()));
    }
}

// Where the output cannot go, the message names the part of the path that is not a folder, or
// the reason the PDF printer's folder cannot be made.
TEST_F(ToolOutputFilesTest, AFolderThatIsNotOneIsNamed) {
    ASSERT_TRUE(WriteFile(Path("h.txt"), "hello\n"));
    ASSERT_TRUE(WriteFile(Path("afile"), "a file\n"));
    const std::string afile = QFile::encodeName(Path("afile")).toStdString();
    struct Row {
        const char* why;
        QStringList arguments;
        QStringList environment;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"-o into a file",
         {"h.txt", "-o", "afile/x.pdf"},
         {},
         "impagina: --output 'afile/x.pdf': afile is not a folder\n"},
        {"-o into a folder below a file",
         {"h.txt", "-o", "afile/sub/x.pdf"},
         {},
         "impagina: --output 'afile/sub/x.pdf': afile is not a folder\n"},
        {"the PDF printer's folder is a file",
         {"-P", "Impaginatore PDF", "h.txt"},
         {"IMPAGINATORE_PDF_DIR=" + Path("afile")},
         "impagina: printer \"Impaginatore PDF\": cannot create the output folder " + afile +
             ": it is not a folder\n"},
    };
    const Names before = Entries(dir_.path());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const ToolResult result = RunImpagina(row.arguments, dir_.path(), {}, row.environment);
        EXPECT_EQ(1, result.status);
        EXPECT_EQ(row.message, result.err);
        EXPECT_EQ(before, Entries(dir_.path()));
    }
}

// One system call of an strace log: its name, its first argument's descriptor and path (from
// strace -y), the last string argument (the new name of a rename or link) and its result.
struct TracedCall {
    QString name;
    int fd = -1;
    QString fdPath;
    QString lastString;
    bool succeeded = false;
};

std::vector<TracedCall> ReadTrace(const QString& log) {
    static const QRegularExpression call(
        QStringLiteral(R"(^\d+\s+(\w+)\((?:(\d+)<([^>]*)>)?(.*)\)\s+=\s+(-?\d+))"));
    static const QRegularExpression string(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    std::vector<TracedCall> calls;
    for (const QByteArray& line : Contents(log).split('\n')) {
        const QRegularExpressionMatch match = call.match(QString::fromUtf8(line));
        if (!match.hasMatch())
            continue;  // a call split between threads, or a signal
        TracedCall traced;
        traced.name = match.captured(1);
        traced.fd = match.captured(2).isEmpty() ? -1 : match.captured(2).toInt();
        traced.fdPath = match.captured(3);
        for (const QRegularExpressionMatch& quoted : string.globalMatch(match.captured(4)))
            traced.lastString = quoted.captured(1);
        traced.succeeded = match.captured(5) == QStringLiteral("0") || traced.name == "write";
        calls.push_back(traced);
    }
    return calls;
}

// strace of -o and of the PDF printer's folder: after the last byte of the PDF is written, its
// file is synced before the rename or link that gives it its name, and the folder after it.
TEST_F(ToolOutputFilesTest, TheFileIsSyncedBeforeItIsNamed) {
    QProcess probe;
    probe.start(QStringLiteral("strace"), {"-o", "/dev/null", "true"});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0) {
        GTEST_SKIP() << "strace cannot trace here: " << probe.errorString().toStdString()
                     << probe.readAllStandardError().toStdString();
    }
    ASSERT_TRUE(WriteFile(Path("h.txt"), "hello\n"));
    struct Row {
        const char* why;
        QStringList arguments;
        QRegularExpression finalName;
    };
    const std::vector<Row> rows = {
        {"-o", {"h.txt", "-o", "out.pdf"}, QRegularExpression(QStringLiteral("^out\\.pdf$"))},
        {"the PDF printer's folder",
         {"-P", "Impaginatore PDF", "h.txt"},
         QRegularExpression(QStringLiteral(R"(^h\.txt \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.pdf$)"))},
    };
    const QString folder = QDir(dir_.path()).canonicalPath();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QString log = Path("strace.log");
        QProcess traced;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QStringLiteral("IMPAGINATORE_PDF_DIR"), dir_.path());
        traced.setProcessEnvironment(variables);
        traced.setWorkingDirectory(dir_.path());
        traced.start(QStringLiteral("strace"),
                     QStringList{"-f", "-qq", "-y", "-s", "8", "-e", "signal=none", "-e",
                                 "trace=write,fsync,fdatasync,rename,renameat,renameat2,link,"
                                 "linkat",
                                 "-o", log, QStringLiteral(IMPAGINATORE_TOOL)} +
                         row.arguments);
        ASSERT_TRUE(traced.waitForFinished(60000));
        ASSERT_EQ(0, traced.exitCode()) << traced.readAllStandardError().toStdString();
        const std::vector<TracedCall> calls = ReadTrace(log);
        QFile::remove(log);

        // The PDF's descriptor: the one its first bytes were written to.
        const auto first = std::find_if(calls.begin(), calls.end(), [](const TracedCall& c) {
            return c.name == "write" && c.lastString.startsWith(QStringLiteral("%PDF-"));
        });
        ASSERT_NE(calls.end(), first) << "the PDF was not written";
        const int pdf = first->fd;
        const auto naming = std::find_if(first, calls.end(), [&](const TracedCall& c) {
            return c.succeeded && c.name.contains(QRegularExpression("^(rename|link)")) &&
                   row.finalName.match(c.lastString).hasMatch();
        });
        ASSERT_NE(calls.end(), naming) << "the file was never given its name";
        const auto isPdf = [&](const char* name) {
            return [=](const TracedCall& c) { return c.fd == pdf && c.name == name; };
        };
        const auto lastWrite =
            std::find_if(std::make_reverse_iterator(naming), calls.rend(), isPdf("write")).base();
        EXPECT_TRUE(std::any_of(lastWrite, naming, isPdf("fsync")) ||
                    std::any_of(lastWrite, naming, isPdf("fdatasync")))
            << "no sync of the file between its last write and its naming";
        EXPECT_TRUE(std::none_of(naming, calls.end(), isPdf("write")));
        EXPECT_TRUE(std::any_of(naming, calls.end(), [&](const TracedCall& c) {
            return c.name == "fsync" && c.fdPath == folder && c.succeeded;
        })) << "the folder is not synced after the naming";
    }
}

}  // namespace
}  // namespace impaginatore::testing
