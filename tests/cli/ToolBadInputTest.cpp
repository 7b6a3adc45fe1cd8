// impagina fed bad input and met by faults, end to end: settings out of range, odd and very
// large texts, broken pictures, a full or read-only output folder and a job killed half way.
// Each prints every word (read back with poppler) or fails with one clear line, leaves no file
// under the output's name, and the next job works.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/cli/ToolRun.h"
#include "tests/host/FileEntries.h"
#include "tests/host/PdfDocument.h"
#include "tests/host/TestPictures.h"

namespace impaginatore::testing {
namespace {

// The text printed, without the spaces, line ends and control characters that print nothing:
// what poppler gives back when every word arrived, in order.
std::string Visible(const std::string& text) {
    std::string visible;
    for (unsigned char c : text) {
        if (c > ' ' && c != 0x7F)
            visible += static_cast<char>(c);
    }
    return visible;
}

std::string PrintedText(const PdfDocument& pdf) {
    std::string text;
    for (int page = 0; page < pdf.Pages(); ++page) {
        for (const PdfWord& word : pdf.Words(page))
            text += word.text;
    }
    return text;
}

// Words "w0000001 w0000002 ..." with no line end: `count` * 9 bytes in one paragraph.
std::string OneParagraph(int count) {
    std::string text;
    text.reserve(static_cast<size_t>(count) * 9);
    char word[16];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(word, sizeof word, "w%07d ", i);
        text += word;
    }
    return text;
}

class ToolBadInputTest : public ::testing::Test {
  protected:
    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    void Write(const QString& name, const QByteArray& bytes) const {
        ASSERT_TRUE(WriteFile(Path(name), bytes));
    }

    ToolResult Run(const QStringList& arguments, const QByteArray& input = {}) const {
        return RunImpagina(arguments, dir_.path(), input);
    }

    // Expects the run to fail with one line starting with `start`, leaving the folder as it was.
    void ExpectFailure(const QStringList& arguments, int status, const std::string& start) const {
        const QStringList before = QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden);
        const ToolResult result = Run(arguments + QStringList{"-o", "out.pdf"});
        EXPECT_EQ(status, result.status) << result.err;
        EXPECT_EQ(start, result.err.substr(0, start.size()));
        EXPECT_EQ(1, std::count(result.err.begin(), result.err.end(), '\n')) << result.err;
        EXPECT_EQ(before, QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden));
    }

    QTemporaryDir dir_;
};

TEST_F(ToolBadInputTest, SettingsOutOfRangeAreRefusedByName) {
    Write("text.txt", "some text\n");
    struct Row {
        const char* why;
        QStringList arguments;
        int status;
        std::string start;
    };
    const std::vector<Row> rows = {
        {"a margin that is not a number", {"--left", "nan"}, 2, "impagina: --left: 'nan' is not"},
        {"an infinite margin", {"--top", "inf"}, 2, "impagina: --top: 'inf' is not a margin"},
        {"a negative margin", {"--right", "-1"}, 2, "impagina: --right: '-1' is not a margin"},
        {"a margin beyond a float", {"--bottom", "1e39"}, 2, "impagina: --bottom: '1e39' is not"},
        {"a negative one among four", {"--margins", "1,1,-2,1"}, 2, "impagina: --margins: '-2'"},
        {"huge margins in twips leave no room",
         {"--margins", "99999999,0,0,0"},
         1,
         "impagina: the margins leave no room"},
        {"a line spacing of 0", {"--spacing", "0"}, 2, "impagina: --spacing: '0' is not a line"},
        {"a line spacing of 4", {"--spacing", "4"}, 2, "impagina: --spacing: '4' is not a line"},
        {"an alignment by number", {"--align", "7"}, 2, "impagina: --align: '7' is not an"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        ExpectFailure(row.arguments + QStringList{"text.txt"}, row.status, row.start);
    }
}

TEST_F(ToolBadInputTest, OddTextsPrintEveryVisibleCharacter) {
    std::string longWord;
    for (int i = 0; i < 100000; ++i)
        longWord += static_cast<char>('a' + i % 26);
    struct Row {
        const char* why;
        std::string text;
        int pages;  // 0: more than one, not counted
    };
    const std::vector<Row> rows = {
        {"only CR LF", "\r\n\r\n\r\n", 1},
        {"control characters between letters",
         "a\x01"
         "b\tc\x07"
         "d e\x0B"
         "f\x1B"
         "g\n",
         1},
        {"combining accents", "e\xCC\x81t\xC3\xA9 o\xCC\x88\xCC\x81 n\xCC\x83o\n", 1},
        {"a 100,000-character word, split across lines and pages", longWord + "\n", 0},
        {"a 2 MB paragraph without a line end", OneParagraph(230000), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const ToolResult result = Run({"-o", "out.pdf"}, QByteArray::fromStdString(row.text));
        ASSERT_EQ(0, result.status) << result.err;
        EXPECT_EQ("", result.err);
        const PdfDocument pdf(Path("out.pdf"));
        if (row.pages > 0)
            EXPECT_EQ(row.pages, pdf.Pages());
        else
            EXPECT_GT(pdf.Pages(), 1);
        // Accents come back as written, composed or not.
        EXPECT_EQ(QString::fromStdString(Visible(row.text)),
                  QString::fromStdString(PrintedText(pdf)));
    }
}

// Right-to-left words are printed whole; poppler may give their letters in either order.
TEST_F(ToolBadInputTest, RightToLeftWordsArePrintedWhole) {
    const std::vector<std::string> words = {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
                                            "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", "latin"};
    const ToolResult result =
        Run({"-o", "out.pdf"}, QByteArray::fromStdString(words[0] + " " + words[1] + " latin\n"));
    ASSERT_EQ(0, result.status) << result.err;
    const QString printed = QString::fromStdString(PrintedText(PdfDocument(Path("out.pdf"))));
    for (const std::string& word : words) {
        SCOPED_TRACE(word);
        const QString letters = QString::fromStdString(word);
        QString reversed = letters;
        std::reverse(reversed.begin(), reversed.end());
        // Arabic comes back in its presentation forms: compare in compatibility form.
        const QString text = printed.normalized(QString::NormalizationForm_KC);
        EXPECT_TRUE(text.contains(letters) || text.contains(reversed)) << printed.toStdString();
    }
}

// Characters no font has (Ol Chiki and a musical symbol) are drawn as the missing-glyph box: the
// line keeps its place and the words around it arrive.
TEST_F(ToolBadInputTest, CharactersNoFontHasKeepTheirPlace) {
    const ToolResult alone = Run({"-o", "alone.pdf"}, "before after\n");
    const ToolResult odd =
        Run({"-o", "odd.pdf"}, "before \xE1\xB1\x9A\xE1\xB1\xA5\xF0\x9D\x84\x9E after\n");
    ASSERT_EQ(0, alone.status) << alone.err;
    ASSERT_EQ(0, odd.status) << odd.err;
    const std::vector<PdfWord> plain = PdfDocument(Path("alone.pdf")).Words(0);
    const PdfDocument pdf(Path("odd.pdf"));
    ASSERT_EQ(1u, pdf.Find(0, "before").size());
    ASSERT_EQ(1u, pdf.Find(0, "after").size());
    EXPECT_GT(pdf.Find(0, "after")[0].left, plain.back().left + 5)
        << "the missing characters take room on the line";
    const QImage page = pdf.Render(0, 144);
    int ink = 0;
    const PdfWord before = pdf.Find(0, "before")[0];
    const int from = int(before.right * 2) + 8;
    const int to = int(pdf.Find(0, "after")[0].left * 2) - 8;
    for (int x = from; x < to; ++x) {
        for (int y = int(before.top * 2) - 10; y < int(before.bottom * 2) + 10; ++y)
            ink += qGray(page.pixel(x, y)) < 128;
    }
    EXPECT_GT(ink, 10) << "something is drawn where the characters go";
}

// 20 MB of text is laid out without printing; --fit and --count-pages see all of it.
TEST_F(ToolBadInputTest, TwentyMegabytesAreCountedWhole) {
    const std::string line = "lorem ipsum dolor sit amet, consectetur adipiscing elit\n";
    std::string text;
    text.reserve(20 << 20);
    while (text.size() + line.size() <= (20u << 20))
        text += line;
    Write("big.txt", QByteArray::fromStdString(text));
    const ToolResult count = Run({"--count-pages", "big.txt"});
    ASSERT_EQ(0, count.status) << count.err;
    // 57 lines of about 57 characters to an A4 page at 10 points: several thousand pages.
    EXPECT_GT(std::stol(count.out), 3000);
    const ToolResult fit = Run({"--fit", "big.txt"});
    ASSERT_EQ(0, fit.status) << fit.err;
    EXPECT_NE(std::string::npos, fit.out.find(" of " + std::to_string(text.size()) + "\n"))
        << fit.out;
}

TEST_F(ToolBadInputTest, BrokenPicturesFailByName) {
    Write("text.txt", "some text\n");
    Write("empty.png", "");
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::blue);
    ASSERT_TRUE(small.save(Path("small.png"), "PNG"));
    QFile smallFile(Path("small.png"));
    ASSERT_TRUE(smallFile.open(QIODevice::ReadOnly));
    const QByteArray png = smallFile.readAll();
    Write("truncated.png", png.left(png.size() / 2));
    QByteArray garbled = png;
    for (int i = 40; i < garbled.size() - 12; ++i)
        garbled[i] = static_cast<char>(garbled[i] ^ 0x5A);
    Write("garbled.png", garbled);
    // A valid header announcing 60,000 x 60,000 pixels (14 GB decoded) over 4 x 4 of data.
    const QByteArray huge = PngAnnouncing(png, 60000, 60000);
    Write("huge.png", huge);
    // The first 2000 bytes of a photograph, which Qt decodes with grey where the rest was.
    QImage photo(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    }
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(photo.save(&buffer, "JPEG", 90));
    }
    ASSERT_GT(jpeg.size(), 2000);
    Write("head.jpg", jpeg.left(2000));
    const std::vector<std::pair<const char*, std::string>> rows = {
        {"empty.png", ""},
        {"truncated.png", ""},
        {"garbled.png", ""},
        {"huge.png", "has 60000 x 60000 pixels"},
        {"head.jpg", "the picture head.jpg is cut short or damaged"},
    };
    for (const auto& [name, says] : rows) {
        SCOPED_TRACE(name);
        ExpectFailure({"--picture", name, "text.txt"}, 1,
                      std::string("impagina: --picture '") + name + "': ");
        const ToolResult result = Run({"--picture", name, "text.txt", "-o", "out.pdf"});
        EXPECT_NE(std::string::npos, result.err.find(says)) << result.err;
    }
}

// The PDF folder full or read-only: the run fails naming the reason, leaves no file there, and
// a job aimed elsewhere afterwards works.
TEST_F(ToolBadInputTest, AFullOrReadOnlyFolderFailsTheRun) {
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    Write("long.txt", QByteArray::fromStdString(OneParagraph(60000)));
    struct Row {
        const char* why;
        unsigned long flags;
        std::string reason;
    };
    const std::vector<Row> rows = {
        {"a full folder", 0, "No space left on device"},
        {"a read-only folder", MS_RDONLY, "Read-only file system"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QString folder = Path("mnt");
        ASSERT_TRUE(QDir().mkpath(folder));
        if (mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs",
                  row.reason == "Read-only file system" ? MS_RDONLY : 0, "size=64k") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        }
        const ToolResult result = Run({"long.txt", "-o", "mnt/out.pdf"});
        const QStringList left =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        ASSERT_EQ(0, umount(QFile::encodeName(folder).constData())) << std::strerror(errno);
        EXPECT_EQ(1, result.status);
        EXPECT_EQ(0u, result.err.rfind("impagina: printer \"Impaginatore PDF\": ", 0))
            << result.err;
        EXPECT_NE(std::string::npos, result.err.find(row.reason)) << result.err;
        EXPECT_EQ(QStringList{}, left) << "nothing is left in the folder";

        const ToolResult next = Run({"long.txt", "-o", "mnt/out.pdf"});
        EXPECT_EQ(0, next.status) << next.err;
        EXPECT_GT(PdfDocument(Path("mnt/out.pdf")).Pages(), 1);
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }
}

// Killed while it writes the PDF, the tool leaves the file of that name as it was and no partial
// file; the next run replaces it with the whole job.
TEST_F(ToolBadInputTest, AKilledJobLeavesThePreviousFile) {
    Write("long.txt", QByteArray::fromStdString(OneParagraph(400000)));
    Write("out.pdf", "the previous output");
    QProcess process;
    process.setWorkingDirectory(dir_.path());
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert("IMPAGINATORE_PDF_DIR", dir_.path());
    process.setProcessEnvironment(variables);
    process.start(QStringLiteral(IMPAGINATORE_TOOL), {"--quiet", "long.txt", "-o", "out.pdf"});
    ASSERT_TRUE(process.waitForStarted(10000));
    // The job file is open in the folder (unnamed until it is complete): kill the tool once it
    // holds some pages.
    const QString fds = QStringLiteral("/proc/%1/fd").arg(process.processId());
    bool writing = false;
    for (int i = 0; i < 30000 && !writing && process.state() == QProcess::Running; ++i) {
        for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::System | QDir::Files)) {
            struct stat status {};
            writing =
                writing || (fd.symLinkTarget().startsWith(dir_.path()) &&
                            ::stat(QFile::encodeName(fd.filePath()).constData(), &status) == 0 &&
                            status.st_size > 20000);
        }
        if (!writing)
            QThread::usleep(500);
    }
    ASSERT_TRUE(writing) << "the job never started writing";
    ASSERT_EQ(QProcess::Running, process.state()) << "the job ended before it could be killed";
    ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(QProcess::CrashExit, process.exitStatus());
    QFile previous(Path("out.pdf"));
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ("the previous output", previous.readAll().toStdString());
    previous.close();
    EXPECT_EQ((QStringList{"long.txt", "out.pdf"}),
              QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden));

    const ToolResult next = Run({"--quiet", "long.txt", "-o", "out.pdf"});
    ASSERT_EQ(0, next.status) << next.err;
    EXPECT_GT(PdfDocument(Path("out.pdf")).Pages(), 10);
}

}  // namespace
}  // namespace impaginatore::testing
