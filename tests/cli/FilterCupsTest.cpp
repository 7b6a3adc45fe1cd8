// impagina-texttopdf as a private cupsd runs it (filter-cupsd.sh): CUPS picks it for text jobs
// by its cost, and the queues' file backend holds the PDF it wrote, read back with poppler. A
// file that is not text aborts the job with the filter's ERROR: line, not a crash.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/TextWords.h"
#include "tests/cli/ToolRun.h"
#include "tests/host/CupsJobs.h"
#include "tests/host/FileEntries.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

// Where two word lists first differ, for a failure's message.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return "word " + std::to_string(i) + ": '" + (i < a.size() ? a[i] : "<end>") + "' vs '" +
           (i < b.size() ? b[i] : "<end>") + "' (" + std::to_string(a.size()) + " vs " +
           std::to_string(b.size()) + " words)";
}

class FilterCupsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "the private cupsd needs root";
        if (!QFileInfo::exists(qEnvironmentVariable("CUPS_SERVER")))
            GTEST_SKIP() << "no private cupsd for the filter";
        ASSERT_TRUE(dir_.isValid());
    }
    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    // Sends `file` to `queue` with lp and the options; the job's number, or -1.
    int Submit(const QString& queue, const QString& file, const QStringList& options) {
        QStringList arguments = {"-d", queue, "-t", "filter test"};
        for (const QString& option : options)
            arguments << "-o" << option;
        arguments << file;
        const QString said = RunTool(QStringLiteral("lp"), arguments);
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("request id is \\S+-(\\d+)")).match(said);
        EXPECT_TRUE(match.hasMatch()) << said.toStdString();
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

    // The job's state and messages once it has ended (bounded: a hung filter fails the test).
    // A job that CUPS stopped on a filter's error ends too when `stoppedEnds`.
    QString WaitForEnd(int job, bool stoppedEnds = false) {
        const QString socket =
            QString::fromUtf8(QUrl::toPercentEncoding(ServerDir() + QStringLiteral("/cups.sock")));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        QString attributes;
        while (std::chrono::steady_clock::now() < deadline) {
            attributes = RunTool(QStringLiteral("ipptool"),
                                 {"-tv", "ipp://" + socket + "/jobs/" + QString::number(job),
                                  QStringLiteral(IMPAGINATORE_FILTER_JOB_TEST)});
            const QString state = Attribute(attributes, QStringLiteral("job-state"));
            if (state == u"completed" || state == u"aborted" || state == u"canceled" ||
                (stoppedEnds && state == u"processing-stopped"))
                return attributes;
            QThread::msleep(200);
        }
        ADD_FAILURE() << "the job did not end: " << attributes.toStdString();
        return attributes;
    }

    static QString OutputOf(const QString& queue) {
        return ServerDir() + QStringLiteral("/out/") + queue + QStringLiteral(".pdf");
    }

    // The lines of the server's log about `job`.
    static std::string JobLog(int job) {
        const QByteArray log = Contents(ServerDir() + QStringLiteral("/log/error_log"));
        const QByteArray tag = "[Job " + QByteArray::number(job) + "]";
        std::string lines;
        for (const QByteArray& line : log.split('\n')) {
            if (line.contains(tag))
                lines += line.toStdString() + '\n';
        }
        return lines;
    }

    static std::string Producer(const QString& pdf) {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished(30000);
        for (const QByteArray& line : info.readAllStandardOutput().split('\n')) {
            if (line.startsWith("Producer:"))
                return line.mid(9).trimmed().toStdString();
        }
        return "<none>";
    }

    QTemporaryDir dir_;
};

// Every line of the PDF, page after page.
std::vector<PdfLine> AllLines(const PdfDocument& pdf) {
    std::vector<PdfLine> lines;
    for (int page = 0; page < pdf.Pages(); ++page) {
        const std::vector<PdfLine> pageLines = pdf.Lines(page);
        lines.insert(lines.end(), pageLines.begin(), pageLines.end());
    }
    return lines;
}

// The default right margin of the filter, 2 cm from the sheet's right edge, in points.
double RightMargin(const PdfDocument& pdf) {
    return pdf.PageSize(0).width() - 72 * 2 / 2.54;
}

// Spaces widen by whole device units, so a justified line ends within a space (2.75 pt at
// 11 pt) of the margin.
constexpr double kSpace = 2.75;

// The licence text, justified with a left margin of 72 pt: laid out by the engine (its
// producer, its fonts embedded), the text back word for word, and every line that the engine
// broke out of a longer line of the file reaching the right margin (the file's own lines are
// paragraphs, whose last lines are not justified).
TEST_F(FilterCupsTest, ALicenceIsJustifiedWithTheJobsMargin) {
    const QString licence = QStringLiteral("/usr/share/common-licenses/GPL-3");
    ASSERT_TRUE(QFile::exists(licence));
    const int job = Submit("Filter_Text", licence, {"impagina-align=justify", "page-left=72"});
    ASSERT_GT(job, 0);
    const QString attributes = WaitForEnd(job);
    ASSERT_EQ("completed", Attribute(attributes, "job-state").toStdString()) << JobLog(job);

    const QString out = OutputOf("Filter_Text");
    EXPECT_EQ("Impaginatore", Producer(out));
    const PdfDocument pdf(out);
    ASSERT_GT(pdf.Pages(), 5);
    ASSERT_FALSE(pdf.Fonts().empty());
    for (const PdfFontInfo& font : pdf.Fonts())
        EXPECT_TRUE(font.embedded) << font.name;

    std::string text;
    for (int page = 0; page < pdf.Pages(); ++page)
        text += pdf.Text(page) + "\n";
    const std::string original = Contents(licence).toStdString();
    const std::vector<std::string> expected = Words(original);
    const std::vector<std::string> back = Words(text);
    ASSERT_TRUE(expected == back) << FirstDifference(expected, back);

    // Each line of the file is laid out on PDF lines that hold its words; all but the last of
    // them were broken by the engine and are justified.
    const std::vector<PdfLine> lines = AllLines(pdf);
    const double margin = RightMargin(pdf);
    size_t next = 0, broken = 0;
    std::istringstream file(original);
    for (std::string fileLine; std::getline(file, fileLine);) {
        size_t words = Words(fileLine).size();
        const bool indented = !fileLine.empty() && (fileLine[0] == ' ' || fileLine[0] == '\t');
        for (bool first = true; words > 0 && next < lines.size(); first = false) {
            const PdfLine& line = lines[next++];
            // The file's indented lines keep their spaces; the rest start at the margin.
            if (first && indented)
                EXPECT_GT(line.Left(), 72 + 0.5) << line.words.front().text;
            else
                EXPECT_NEAR(72, line.Left(), 0.5) << line.words.front().text;
            EXPECT_LE(line.Right(), margin + 0.5) << line.words.back().text;
            words -= std::min(words, line.words.size());
            if (words > 0) {
                ++broken;
                EXPECT_GT(line.Right(), margin - kSpace)
                    << "a broken line that is not justified, ending '" << line.words.back().text
                    << "'";
            }
        }
    }
    EXPECT_EQ(lines.size(), next);
    EXPECT_GT(broken, 0u) << "no line of the file was long enough to be broken";
}

// With the tool's --reflow, the file's lines join into paragraphs and most lines are justified.
TEST_F(FilterCupsTest, AReflowedLicenceHasJustifiedParagraphs) {
    const QString licence = QStringLiteral("/usr/share/common-licenses/GPL-3");
    const int job = Submit("Filter_Reflow", licence, {"impagina-reflow=true", "page-left=72"});
    ASSERT_GT(job, 0);
    ASSERT_EQ("completed", Attribute(WaitForEnd(job), "job-state").toStdString()) << JobLog(job);
    const PdfDocument pdf(OutputOf("Filter_Reflow"));
    const std::vector<PdfLine> lines = AllLines(pdf);
    const double margin = RightMargin(pdf);
    const size_t full =
        static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const PdfLine& line) {
            return line.Right() > margin - kSpace && line.Right() <= margin + 0.5;
        }));
    EXPECT_GT(full * 2, lines.size()) << full << " of " << lines.size() << " lines are justified";
}

// On a queue whose PPD's default is Letter (set by lpadmin): Letter pages.
TEST_F(FilterCupsTest, GreekAndChineseComeBackAsWrittenOnTheQueuesPaper) {
    const std::string text =
        "Καλημέρα κόσμε, η γρήγορη καφέ αλεπού πηδά πάνω από τον τεμπέλη σκύλο.\n"
        "敏捷的棕色狐狸跳过了懒狗。我们在这里测试中文排版。\n"
        "Ελληνικά και 中文 στην ίδια γραμμή.\n";
    ASSERT_TRUE(WriteFile(Path("unicode.txt"), QByteArray::fromStdString(text)));
    QFile::setPermissions(Path("unicode.txt"), QFile::ReadOwner | QFile::ReadGroup |
                                                   QFile::ReadOther | QFile::WriteOwner);
    const int job = Submit("Filter_Unicode", Path("unicode.txt"), {});
    ASSERT_GT(job, 0);
    ASSERT_EQ("completed", Attribute(WaitForEnd(job), "job-state").toStdString()) << JobLog(job);
    EXPECT_EQ("Impaginatore", Producer(OutputOf("Filter_Unicode")));
    const PdfDocument pdf(OutputOf("Filter_Unicode"));
    ASSERT_EQ(1, pdf.Pages());
    EXPECT_NEAR(612, pdf.PageSize(0).width(), 0.5);
    EXPECT_NEAR(792, pdf.PageSize(0).height(), 0.5);
    EXPECT_EQ(Ink(text), Ink(pdf.Text(0)));
    ASSERT_FALSE(pdf.Fonts().empty());
    for (const PdfFontInfo& font : pdf.Fonts())
        EXPECT_TRUE(font.embedded) << font.name;
}

// Ten megabytes of numbered words: the job completes with as many pages as the tool lays the
// same text out on with the filter's settings, and the first and last words where they belong.
TEST_F(FilterCupsTest, ATenMegabyteJobGoesThrough) {
    std::string text;
    text.reserve(10'500'000);
    int count = 0;
    while (text.size() < 10'000'000) {
        text += "w" + std::to_string(++count);
        text += count % 11 == 0 ? "\n" : " ";
    }
    ASSERT_TRUE(WriteFile(Path("long.txt"), QByteArray::fromStdString(text)));
    const int job = Submit("Filter_Long", Path("long.txt"), {});
    ASSERT_GT(job, 0);
    ASSERT_EQ("completed", Attribute(WaitForEnd(job), "job-state").toStdString()) << JobLog(job);

    const ToolResult counted =
        RunImpagina({"--count-pages", "--unit", "points", "--margins",
                     "56.6929,56.6929,56.6929,56.6929", "--align", "justify", "--font",
                     "Liberation Serif", "--size", "11", "-o", "/dev/null", "long.txt"},
                    dir_.path());
    ASSERT_EQ(0, counted.status) << counted.err;
    const PdfDocument pdf(OutputOf("Filter_Long"));
    EXPECT_EQ(std::stoi(counted.out), pdf.Pages());
    const std::vector<std::string> first = Words(pdf.Text(0));
    ASSERT_FALSE(first.empty());
    EXPECT_EQ("w1", first.front());
    const std::vector<std::string> last = Words(pdf.Text(pdf.Pages() - 1));
    ASSERT_FALSE(last.empty());
    EXPECT_EQ("w" + std::to_string(count), last.back());
}

TEST_F(FilterCupsTest, ABinaryFileAbortsTheJobWithTheFiltersError) {
    std::string binary =
        "\x7F"
        "ELF\x02\x01\x01";
    binary += std::string(64, '\0') + std::string(2000, 'A');
    ASSERT_TRUE(WriteFile(Path("program.bin"), QByteArray::fromStdString(binary)));
    QFile::setPermissions(Path("program.bin"), QFile::ReadOwner | QFile::ReadGroup |
                                                   QFile::ReadOther | QFile::WriteOwner);
    const int job = Submit("Filter_Binary", Path("program.bin"), {"document-format=text/plain"});
    ASSERT_GT(job, 0);
    const QString attributes = WaitForEnd(job, /*stoppedEnds=*/true);
    const std::string state = Attribute(attributes, "job-state").toStdString();
    EXPECT_TRUE(state == "aborted" || state == "processing-stopped") << attributes.toStdString();
    EXPECT_NE(-1, Attribute(attributes, "job-printer-state-message")
                      .indexOf(u"the job's file is not text (it holds NUL bytes"))
        << attributes.toStdString();
    const std::string log = JobLog(job);
    // The log writes the apostrophe as \'.
    EXPECT_NE(std::string::npos, log.find("file is not text (it holds NUL bytes")) << log;
    EXPECT_NE(std::string::npos, log.find("impagina-texttopdf) stopped with status 1"))
        << "the filter did not end with its own status:\n"
        << log;
    EXPECT_EQ(std::string::npos, log.find("crashed on signal")) << log;
}

}  // namespace
}  // namespace impaginatore::testing
