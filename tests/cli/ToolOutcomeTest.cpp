// impagina's exit status and error line say what happened: output that could not be written,
// memory that ran out, and a header or footer that its margin cannot hold, fail the run in one
// line instead of passing for success; names that are not UTF-8 name the very files they name.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/cli/ToolRun.h"
#include "tests/host/PdfDocument.h"
#include "tests/host/TestPictures.h"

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

    // Qt cannot remove what it cannot name (names that are not UTF-8): the folder goes by bytes.
    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(QFile::encodeName(dir_.path()).toStdString(), error);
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

    struct Spawned {
        int status = -1;  // as waitpid gives it
        std::string err;  // standard error
    };
    // Runs impagina in the test's folder with `arguments` passed as bytes (names that are not
    // UTF-8 included, which QProcess cannot pass), standard output on the descriptor `out`
    // (/dev/null when -1), and SIGPIPE ignored or at its default.
    Spawned Spawn(const std::vector<std::string>& arguments, int out = -1,
                  bool ignorePipe = false) const {
        const std::string tool = IMPAGINATORE_TOOL;
        const std::string errFile = QFile::encodeName(Path("err.txt")).toStdString();
        const std::string folder = QFile::encodeName(dir_.path()).toStdString();
        std::vector<std::string> bytes = {tool};
        bytes.insert(bytes.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : bytes)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        if (out >= 0) {
            posix_spawn_file_actions_adddup2(&files, out, STDOUT_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        }
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addchdir_np(&files, folder.c_str());
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        struct sigaction ignore {
        }, saved{};
        ignore.sa_handler = SIG_IGN;
        if (ignorePipe) {
            sigaction(SIGPIPE, &ignore, &saved);  // inherited through exec
        } else {
            posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        }
        std::vector<std::string> environment;
        for (char** variable = environ; *variable; ++variable) {
            if (!std::string_view(*variable).starts_with("IMPAGINATORE_PDF_DIR="))
                environment.push_back(*variable);
        }
        environment.push_back("IMPAGINATORE_PDF_DIR=" + folder);
        std::vector<char*> envp;
        for (std::string& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        pid_t child = 0;
        const int spawned =
            posix_spawn(&child, tool.c_str(), &files, &attributes, argv.data(), envp.data());
        if (ignorePipe)
            sigaction(SIGPIPE, &saved, nullptr);
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
        Spawned run;
        if (spawned != 0 || waitpid(child, &run.status, 0) != child)
            return run;
        QFile err(Path("err.txt"));
        if (err.open(QIODevice::ReadOnly))
            run.err = err.readAll().toStdString();
        return run;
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
    for (const bool ignored : {false, true}) {
        for (const auto& [why, arguments] : kWritingActions) {
            SCOPED_TRACE(std::string(why) + (ignored ? ", SIGPIPE ignored" : ", SIGPIPE default"));
            int pipeEnds[2];
            ASSERT_EQ(0, pipe(pipeEnds));
            close(pipeEnds[0]);  // no reader from the start
            std::vector<std::string> bytes;
            for (const QString& argument : arguments)
                bytes.push_back(argument.toStdString());
            const Spawned run = Spawn(bytes, pipeEnds[1], ignored);
            close(pipeEnds[1]);
            EXPECT_TRUE(WIFSIGNALED(run.status)) << "exit status " << WEXITSTATUS(run.status);
            if (WIFSIGNALED(run.status)) {
                EXPECT_EQ(SIGPIPE, WTERMSIG(run.status));
            }
            EXPECT_EQ("", run.err);
        }
    }
}

// A picture whose header announces 12,000 x 12,000 pixels (576 MB as the engine holds them)
// under an address space of 400 MB: the allocation fails, and the run says so.
TEST_F(ToolOutcomeTest, RunningOutOfMemoryIsSaidInOneLine) {
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::blue);
    ASSERT_TRUE(small.save(Path("small.png"), "PNG"));
    QFile smallFile(Path("small.png"));
    ASSERT_TRUE(smallFile.open(QIODevice::ReadOnly));
    const QByteArray png = PngAnnouncing(smallFile.readAll(), 12000, 12000);
    QFile big(Path("big.png"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(png);
    big.close();

    QProcess process;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert("IMPAGINATORE_PDF_DIR", dir_.path());
    process.setProcessEnvironment(variables);
    process.setWorkingDirectory(dir_.path());
    process.setChildProcessModifier([] {
        const rlimit limit{400u << 20, 400u << 20};
        setrlimit(RLIMIT_AS, &limit);
    });
    process.start(QStringLiteral(IMPAGINATORE_TOOL),
                  {"--picture", "big.png", "text.txt", "-o", "out.pdf"});
    ASSERT_TRUE(process.waitForStarted(10000));
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(QProcess::NormalExit, process.exitStatus());
    EXPECT_EQ(1, process.exitCode());
    EXPECT_EQ("impagina: out of memory\n", process.readAllStandardError().toStdString());
    EXPECT_FALSE(QFile::exists(Path("out.pdf")));
}

// Writes `bytes` into the test's folder as the file named by the bytes `name`.
void WriteNamed(const QString& folder, const std::string& name, const QByteArray& bytes) {
    const std::string path = QFile::encodeName(folder).toStdString() + "/" + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(bytes.size(), write(fd, bytes.constData(), static_cast<size_t>(bytes.size())));
    close(fd);
}

// Names in Latin-1, which are no UTF-8: the files are the ones named, byte for byte.
TEST_F(ToolOutcomeTest, NamesThatAreNotUtf8NameTheirFiles) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(picture.save(&buffer, "JPEG"));
    }
    WriteNamed(dir_.path(), "p\xE9.jpg", jpeg);
    WriteNamed(dir_.path(), "caff\xE8.txt", "un caff\xE8\n");
    const Spawned run = Spawn({"--picture", "p\xE9.jpg", "caff\xE8.txt", "-o", "out.pdf"});
    ASSERT_TRUE(WIFEXITED(run.status));
    ASSERT_EQ(0, WEXITSTATUS(run.status)) << run.err;
    QFile out(Path("out.pdf"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_TRUE(out.readAll().contains("/Subtype/Image")) << "the picture is printed";

    // The PDF under the very name asked for, in a folder named so too.
    ASSERT_EQ(0,
              mkdir((QFile::encodeName(dir_.path()).toStdString() + "/dossier\xE9").c_str(), 0700));
    for (const std::string output : {"caf\xE9.pdf", "dossier\xE9/out.pdf"}) {
        SCOPED_TRACE(output);
        const Spawned printed = Spawn({"caff\xE8.txt", "-o", output});
        EXPECT_EQ(0, WEXITSTATUS(printed.status)) << printed.err;
        struct stat status {};
        EXPECT_EQ(0, stat((QFile::encodeName(dir_.path()).toStdString() + "/" + output).c_str(),
                          &status));
    }
    EXPECT_FALSE(QFile::exists(Path(QString::fromUtf8("caf\xEF\xBF\xBD.pdf"))))
        << "not the name Qt would make of it";

    const Spawned missing = Spawn({"--picture", "q\xE9.jpg", "caff\xE8.txt", "-o", "out.pdf"});
    EXPECT_EQ(1, WEXITSTATUS(missing.status));
    EXPECT_EQ("impagina: --picture 'q\xE9.jpg': picture file not found: q\xE9.jpg\n", missing.err)
        << "the name as given, byte for byte";
}

// -o's checks and its safe replacement by names in Latin-1, which are no UTF-8: an output that
// is an input by another name or the same one is refused, and an existing file of such a name
// is replaced keeping its mode, with nothing left beside it.
TEST_F(ToolOutcomeTest, AnOutputNamedByBytesThatAreNotUtf8IsCheckedAndReplacedSafely) {
    const std::string folder = QFile::encodeName(dir_.path()).toStdString();
    WriteNamed(dir_.path(), "caff\xE8.txt", "un caff\xE8\n");
    ASSERT_EQ(0, link((folder + "/caff\xE8.txt").c_str(), (folder + "/tazza\xE0.txt").c_str()));
    ASSERT_EQ(0, mkdir((folder + "/dossier\xE9").c_str(), 0700));
    struct Row {
        const char* why;
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::string replaced = ": it would be replaced by the PDF\n";
    const std::vector<Row> rows = {
        {"the same name",
         {"caff\xE8.txt", "-o", "caff\xE8.txt"},
         "impagina: --output 'caff\xE8.txt' is the input file 'caff\xE8.txt'" + replaced},
        {"a second name of the same file",
         {"tazza\xE0.txt", "-o", "caff\xE8.txt"},
         "impagina: --output 'caff\xE8.txt' is the input file 'tazza\xE0.txt'" + replaced},
        {"a folder",
         {"caff\xE8.txt", "-o", "dossier\xE9"},
         "impagina: --output 'dossier\xE9' is a folder, not a file\n"},
        {"a folder part that is a file",
         {"caff\xE8.txt", "-o", "caff\xE8.txt/out.pdf"},
         "impagina: --output 'caff\xE8.txt/out.pdf': caff\xE8.txt is not a folder\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const Spawned run = Spawn(row.arguments);
        ASSERT_TRUE(WIFEXITED(run.status));
        EXPECT_EQ(1, WEXITSTATUS(run.status));
        EXPECT_EQ(row.message, run.err);
        int fd = open((folder + "/caff\xE8.txt").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        char bytes[64] = {};
        EXPECT_EQ(9, read(fd, bytes, sizeof bytes));
        close(fd);
        EXPECT_EQ("un caff\xE8\n", std::string(bytes));
    }

    const std::string output = folder + "/dossier\xE9/caf\xE9.pdf";
    WriteNamed(dir_.path(), "dossier\xE9/caf\xE9.pdf", "old");
    ASSERT_EQ(0, chmod(output.c_str(), 0640));
    const Spawned printed = Spawn({"caff\xE8.txt", "-o", "dossier\xE9/caf\xE9.pdf"});
    ASSERT_TRUE(WIFEXITED(printed.status));
    EXPECT_EQ(0, WEXITSTATUS(printed.status)) << printed.err;
    struct stat status {};
    ASSERT_EQ(0, lstat(output.c_str(), &status));
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(0640u, status.st_mode & 07777) << "the replaced file's mode";
    EXPECT_GT(status.st_size, 100) << "the PDF, not the old bytes";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/dossier\xE9"))
        names.push_back(entry.path().filename().native());
    EXPECT_EQ(std::vector<std::string>{"caf\xE9.pdf"}, names) << "nothing left beside it";
}

// An input named with 78 CJK characters (234 bytes, a legal name) printed on the PDF printer,
// whose file adds the time to the job's name: the name is cut to fit the 255 bytes.
TEST_F(ToolOutcomeTest, ALongInputNameMakesAPdfNameThatFits) {
    QString name;
    for (int i = 0; i < 78; ++i)
        name += QChar(0x6F22);
    name += QStringLiteral(".txt");
    QFile input(Path(name));
    ASSERT_TRUE(input.open(QIODevice::WriteOnly));
    input.write("testo\n");
    input.close();
    const ToolResult result = RunImpagina({name}, dir_.path());
    EXPECT_EQ(0, result.status);
    const QStringList pdfs = QDir(dir_.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(1, pdfs.size());
    EXPECT_EQ("impagina: no default printer: wrote \"" + Path(pdfs.front()).toStdString() + "\"\n",
              result.err);
    EXPECT_LE(QFile::encodeName(pdfs.front()).size(), 255);
    EXPECT_TRUE(pdfs.front().startsWith(name.left(70))) << pdfs.front().toStdString();
    EXPECT_EQ(name.toStdString(), PdfDocument(Path(pdfs.front())).Title());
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

// A footer that fits one line with a page count of one digit and needs two with the count of
// a job of 15 pages: in Liberation Mono (all characters as wide) between margins that leave
// room for 50.5 characters, "0 " and 48 letters fit, "15 " and 48 do not. --count-pages answers
// as printing does: refused in a bottom margin of one line (it measured the footer with "0" for
// %P, said 15 and printing was refused), printed on two lines in one of three.
TEST_F(ToolOutcomeTest, TheCountOfPagesMeasuresTheFooterWithThePageCount) {
    QFile body(Path("body.txt"));
    ASSERT_TRUE(body.open(QIODevice::WriteOnly));
    for (int i = 1; i <= 1000; ++i)
        body.write(QStringLiteral("line %1\n").arg(i).toUtf8());
    body.close();
    const QString footer = QStringLiteral("%P ") + QString(48, u'y');
    const auto run = [&](const char* bottom, const QStringList& more) {
        QStringList arguments = {
            "--font", "Liberation Mono", "--left", "2922",     "--right", "2923",    "--top",
            "300",    "--bottom",        bottom,   "--footer", footer,    "body.txt"};
        return RunImpagina(arguments + more, dir_.path());
    };
    const std::string refused =
        "impagina: --footer: the footer needs more lines than the bottom margin holds\n";
    const ToolResult counted = run("300", {"--count-pages"});
    EXPECT_EQ(1, counted.status);
    EXPECT_EQ("", counted.out);
    EXPECT_EQ(refused, counted.err);
    const ToolResult printed = run("300", {"-o", "out.pdf"});
    EXPECT_EQ(1, printed.status);
    EXPECT_EQ(refused, printed.err);
    EXPECT_FALSE(QFile::exists(Path("out.pdf")));

    const ToolResult roomy = run("700", {"--count-pages"});
    ASSERT_EQ(0, roomy.status) << roomy.err;
    EXPECT_EQ("15\n", roomy.out);
    const ToolResult written = run("700", {"-o", "out.pdf"});
    ASSERT_EQ(0, written.status) << written.err;
    const PdfDocument pdf(Path("out.pdf"));
    ASSERT_EQ(15, pdf.Pages());
    // The count on the first line and the letters on the second, both in the bottom margin.
    constexpr double kMargin = 35, kPageHeight = 842;
    const std::vector<PdfWord> count = pdf.Find(14, "15");
    ASSERT_EQ(1u, count.size());
    const std::vector<PdfWord> letters = pdf.Find(14, std::string(48, 'y'));
    ASSERT_EQ(1u, letters.size());
    EXPECT_GE(count[0].top, kPageHeight - kMargin);
    EXPECT_LT(count[0].bottom, letters[0].bottom);
    EXPECT_LE(letters[0].bottom, kPageHeight);
}

}  // namespace
}  // namespace impaginatore::testing
