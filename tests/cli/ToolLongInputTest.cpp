// impagina on inputs far longer than what it may hold, run under a limit on its address space:
// an endless stream prints page after page until it is stopped, an endless device that a job
// would have to read twice is refused at once, a long stream ends with the pages its text makes,
// and a long paragraph prints as the library prints it whole.

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Impaginatore.h"
#include "host/desktop/QtHost.h"
#include "tests/cli/ToolRun.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

// The tool takes some 220 MB of address space for a small job (libraries, fonts, thread
// stacks). Well under what a text of the sizes below would need were it held, even at five
// bytes a character.
constexpr rlim_t kAddressSpace = 400ull << 20;

const QStringList kLayout = {"--margins",        "2,2,2,2", "--unit", "cm",      "--font",
                             "Liberation Serif", "--size",  "11",     "--align", "justify"};

// Words without a line end, `bytes` of them.
std::string OneParagraph(size_t bytes) {
    static const std::string kWords = "parola caff\xC3\xA8 immenso di la perch\xC3\xA9 ";
    std::string text;
    text.reserve(bytes + kWords.size());
    while (text.size() < bytes)
        text += kWords;
    return text;
}

// A FIFO fed by a thread: `bytes` of text, then closed, or the same text again and again until
// the reader goes (endless). Counts what was written.
class FedFifo {
  public:
    FedFifo(const QString& path, std::string bytes, bool endless) : path_(path.toStdString()) {
        EXPECT_EQ(0, mkfifo(path_.c_str(), 0600));
        writer_ = std::thread([this, bytes = std::move(bytes), endless] {
            std::FILE* out = std::fopen(path_.c_str(), "wb");
            if (!out)
                return;
            do {
                const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), out);
                written_ += written;
                if (written < bytes.size())
                    break;  // the reader went
            } while (endless);
            std::fclose(out);
        });
    }
    ~FedFifo() { writer_.join(); }
    uint64_t Written() const { return written_; }

  private:
    std::string path_;
    std::atomic<uint64_t> written_{0};
    std::thread writer_;
};

class ToolLongInputTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { signal(SIGPIPE, SIG_IGN); }  // a FIFO whose reader went

    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    // Starts the tool in the test's folder, its address space limited.
    void Start(QProcess& process, const QStringList& arguments) const {
        process.setWorkingDirectory(dir_.path());
        process.setChildProcessModifier([] {
            const rlimit limit{kAddressSpace, kAddressSpace};
            setrlimit(RLIMIT_AS, &limit);
        });
        process.start(QStringLiteral(IMPAGINATORE_TOOL), arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // Pages of the PDF file the running tool is writing: the job's file, not linked into the
    // folder until the job ends, is open in the tool.
    int PagesWritten(const QProcess& process) const {
        const std::string fds = "/proc/" + std::to_string(process.processId()) + "/fd";
        const std::string folder = dir_.path().toStdString() + "/";
        DIR* listing = opendir(fds.c_str());
        if (!listing)
            return 0;
        std::string job;
        while (const dirent* entry = readdir(listing)) {
            const std::string fd = fds + "/" + entry->d_name;
            char target[4096];
            const ssize_t length = readlink(fd.c_str(), target, sizeof target - 1);
            if (length <= 0)
                continue;
            const std::string name(target, static_cast<size_t>(length));
            if (name.starts_with(folder) && !name.ends_with("/fifo"))
                job = fd;
        }
        closedir(listing);
        std::ifstream file(job, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), {});
        int pages = 0;
        for (size_t at = bytes.find("/Type/Page/"); at != std::string::npos;
             at = bytes.find("/Type/Page/", at + 1))
            ++pages;
        return pages;
    }

    // Waits until `done` holds while the tool runs, then stops it as Ctrl-C would: it must
    // have been running all along, and leave nothing but `left`.
    void StopOnceAndExpectNothingLeft(QProcess& process, const std::function<bool()>& done,
                                      const QStringList& left) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done()) {
            ASSERT_EQ(QProcess::Running, process.state())
                << "the tool ended before it was stopped: "
                << process.readAllStandardError().toStdString();
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
            QThread::msleep(200);
        }
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(QProcess::NormalExit, process.exitStatus());
        EXPECT_EQ(128 + SIGTERM, process.exitCode()) << "stopped by SIGTERM";
        EXPECT_EQ("impagina: interrupted; nothing was printed\n",
                  process.readAllStandardError().toStdString());
        EXPECT_EQ(left, QDir(dir_.path())
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                       QDir::NoDotAndDotDot));
    }

    QTemporaryDir dir_;
};

TEST_F(ToolLongInputTest, AnEndlessStreamPrintsPageAfterPageUntilStopped) {
    // Through a FIFO, so the bytes the tool has taken are counted: far more than its address
    // space would hold at a few bytes each.
    FedFifo fifo(Path("fifo"), OneParagraph(1 << 20), true);
    QProcess process;
    Start(process, kLayout + QStringList{"-o", "out.pdf", "fifo"});
    StopOnceAndExpectNothingLeft(
        process, [&] { return fifo.Written() > (48u << 20) && PagesWritten(process) > 1000; },
        {"fifo"});
}

TEST_F(ToolLongInputTest, DevZeroPrintsPageAfterPageUntilStopped) {
    QProcess process;
    Start(process, {"-o", "out.pdf", "/dev/zero"});
    StopOnceAndExpectNothingLeft(process, [&] { return PagesWritten(process) > 1000; }, {});
}

TEST_F(ToolLongInputTest, DevZeroIsRefusedWhenThePageCountNeedsItTwice) {
    QProcess process;
    Start(process, {"--footer", "page %p of %P", "-o", "out.pdf", "/dev/zero"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(1, process.exitCode());
    EXPECT_EQ(
        "impagina: '/dev/zero' is a device that goes on past 1 MB, and %P in --header or --footer "
        "needs its text twice: save the text to a file first\n",
        process.readAllStandardError().toStdString());
    EXPECT_TRUE(
        QDir(dir_.path())
            .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

TEST_F(ToolLongInputTest, ALongStreamEndsWithThePagesOfItsText) {
    // 24 MB of one paragraph, read once as it comes; and with %P, kept in a temporary file for
    // the count and read again.
    const std::string text = OneParagraph(24 << 20);
    { std::ofstream(Path("text.txt").toStdString(), std::ios::binary) << text; }
    const ToolResult count =
        RunImpagina(kLayout + QStringList{"--count-pages", "text.txt"}, dir_.path());
    ASSERT_EQ(0, count.status) << count.err;
    const int pages = std::stoi(count.out);
    ASSERT_GT(pages, 3000);
    for (const QStringList& extra : {QStringList{}, QStringList{"--footer", "%p of %P"}}) {
        SCOPED_TRACE(extra.join(' ').toStdString());
        FedFifo fifo(Path("fifo"), text, false);
        QProcess process;
        Start(process, kLayout + extra + QStringList{"-o", "out.pdf", "fifo"});
        ASSERT_TRUE(process.waitForFinished(120000));
        ASSERT_EQ(0, process.exitCode()) << process.readAllStandardError().toStdString();
        const PdfDocument pdf(Path("out.pdf"));
        EXPECT_EQ(pages, pdf.Pages());
        if (!extra.isEmpty()) {
            const std::string last = pdf.Text(pdf.Pages() - 1);
            EXPECT_NE(std::string::npos,
                      last.find(std::to_string(pages) + " of " + std::to_string(pages)))
                << last;
        }
        ASSERT_TRUE(QFile::remove(Path("out.pdf")));
        ASSERT_TRUE(QFile::remove(Path("fifo")));
    }
}

TEST_F(ToolLongInputTest, AHardWrappedTextOfTenMegabytesReflowsInBoundedMemory) {
    // One paragraph of 10 MB hard-wrapped at about 70 columns, and the same with each line end a
    // space: reflowed under the address space limit, it takes exactly the pages of the latter.
    std::string wrapped = OneParagraph(10 << 20);
    std::string joined = wrapped;
    for (size_t at = 70; at < wrapped.size(); at += 70) {
        at = wrapped.find(' ', at);
        if (at == std::string::npos)
            break;
        wrapped[at] = '\n';
    }
    { std::ofstream(Path("wrapped.txt").toStdString(), std::ios::binary) << wrapped; }
    { std::ofstream(Path("joined.txt").toStdString(), std::ios::binary) << joined; }
    std::vector<std::string> counts;
    for (const QStringList& input :
         {QStringList{"joined.txt"}, QStringList{"--reflow", "wrapped.txt"}}) {
        QProcess process;
        Start(process, kLayout + QStringList{"--count-pages"} + input);
        ASSERT_TRUE(process.waitForFinished(120000));
        ASSERT_EQ(0, process.exitCode()) << process.readAllStandardError().toStdString();
        counts.push_back(process.readAllStandardOutput().toStdString());
    }
    EXPECT_GT(std::stoi(counts[0]), 1000);
    EXPECT_EQ(counts[0], counts[1]);
}

// A paragraph of 2 MB is more than the tool holds at once: it prints it a few pages at a time,
// each measured with running sums of its own, and the words land where the library puts them
// when it is given the whole paragraph in one call.
TEST_F(ToolLongInputTest, ALongParagraphPrintsAsTheLibraryPrintsItWhole) {
    const std::string text = OneParagraph(2 << 20);
    { std::ofstream(Path("text.txt").toStdString(), std::ios::binary) << text; }
    const ToolResult tool =
        RunImpagina(kLayout + QStringList{"-o", "tool.pdf", "text.txt"}, dir_.path());
    ASSERT_EQ(0, tool.status) << tool.err;

    host::QtHost qtHost;
    qtHost.PdfPrinter()->SetOutputFile(Path("library.pdf"));
    qtHost.SetPrinter(qtHost.PdfPrinter());
    Impaginatore engine(qtHost);
    engine.SetFont(std::make_shared<StdFont>("Liberation Serif", 11));
    engine.ScalaMargini = 7;
    engine.LeftMargin = engine.RightMargin = engine.TopMargin = engine.DownMargin = 2;
    engine.Align = 3;
    ASSERT_TRUE(engine.DocumentStart());
    ASSERT_TRUE(engine.DocumentPrintText(QString::fromStdString(text).toStdU32String()));
    ASSERT_TRUE(engine.DocumentEnd());

    const PdfDocument printed(Path("tool.pdf"));
    const PdfDocument whole(Path("library.pdf"));
    ASSERT_GT(whole.Pages(), 300);
    ASSERT_EQ(whole.Pages(), printed.Pages());
    for (int page = 0; page < whole.Pages(); page += 7) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        const std::vector<PdfWord> expected = whole.Words(page);
        const std::vector<PdfWord> words = printed.Words(page);
        ASSERT_EQ(expected.size(), words.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(expected[i].text, words[i].text);
            ASSERT_NEAR(expected[i].left, words[i].left, 1e-3);
            ASSERT_NEAR(expected[i].top, words[i].top, 1e-3);
        }
    }
}

}  // namespace
}  // namespace impaginatore::testing
