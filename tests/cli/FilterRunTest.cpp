// impagina-texttopdf run as CUPS runs a filter (job-id user title copies options [file], the
// PPD in the environment), with no server: the PDF on its standard output is read back with
// poppler for its paper, margins and text, and bad jobs end with CUPS's ERROR: line.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/cli/TextWords.h"
#include "tests/cli/ToolRun.h"
#include "tests/host/FileEntries.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

constexpr const char* kLetterPpd =
    "*PPD-Adobe: \"4.3\"\n"
    "*OpenUI *PageSize/Media Size: PickOne\n"
    "*DefaultPageSize: Letter\n"
    "*PageSize Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
    "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
    "*CloseUI: *PageSize\n"
    "*PaperDimension Letter/US Letter: \"612 792\"\n"
    "*PaperDimension A4/A4: \"595 842\"\n";

class FilterRunTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    // Runs the filter with CUPS's five arguments and `file` (none: `input` on standard input).
    // `environment` replaces the test's when `bare`, else adds to it.
    ToolResult Run(const QString& options, const QString& file, const QByteArray& input = {},
                   const QStringList& environment = {}, bool bare = false) const {
        QProcess process;
        QProcessEnvironment variables =
            bare ? QProcessEnvironment() : QProcessEnvironment::systemEnvironment();
        for (const QString& setting : environment)
            variables.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        process.setProcessEnvironment(variables);
        process.setWorkingDirectory(dir_.path());
        QStringList arguments = {"17", "someone", "A title", "3", options};
        if (!file.isEmpty())
            arguments << file;
        return RunToEnd(process, QStringLiteral(IMPAGINATORE_FILTER), arguments, input, 120000);
    }

    // The PDF of a run, kept in the folder for poppler.
    QString Keep(const ToolResult& result, const QString& name) const {
        EXPECT_EQ(0u, result.out.rfind("%PDF-", 0)) << "not a PDF; the log:\n" << result.err;
        WriteFile(Path(name), QByteArray::fromStdString(result.out));
        return Path(name);
    }

    QTemporaryDir dir_;
};

TEST_F(FilterRunTest, ThePaperIsTheJobsThenThePpdsThenTheSystems) {
    ASSERT_TRUE(WriteFile(Path("letter.ppd"), kLetterPpd));
    ASSERT_TRUE(WriteFile(Path("job.txt"), "Some words on a page.\n"));
    struct Row {
        const char* why;
        QString options;
        bool withPpd;
        double width, height;  // points
    };
    const std::vector<Row> rows = {
        {"no PPD, no media: the system's paper (PAPERSIZE=a4)", "", false, 595.28, 841.89},
        {"the PPD's default page size", "", true, 612, 792},
        {"the job's media over the PPD's", "media=A5", true, 419.53, 595.28},
        {"the job's PageSize, a key of the PPD", "PageSize=A4", true, 595, 842},
        {"landscape turns the sheet", "orientation-requested=4", true, 792, 612},
        {"a PWG name", "media=na_legal_8.5x14in", false, 612, 1008},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QStringList environment =
            row.withPpd ? QStringList{"PPD=" + Path("letter.ppd")} : QStringList{};
        const ToolResult result = Run(row.options, Path("job.txt"), {}, environment);
        ASSERT_EQ(0, result.status) << result.err;
        const PdfDocument pdf(Keep(result, "paper.pdf"));
        ASSERT_EQ(1, pdf.Pages());
        // Qt gives a sheet whole points.
        EXPECT_NEAR(row.width, pdf.PageSize(0).width(), 0.75);
        EXPECT_NEAR(row.height, pdf.PageSize(0).height(), 0.75);
    }
}

TEST_F(FilterRunTest, MarginsAlignmentAndSizeReachThePage) {
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "justified" + std::to_string(i) + (i % 7 ? " " : " a ");
    ASSERT_TRUE(WriteFile(Path("job.txt"), QByteArray::fromStdString(text + "\n")));
    const ToolResult result =
        Run("page-left=72 page-right=100 page-top=90 impagina-size=12", Path("job.txt"));
    ASSERT_EQ(0, result.status) << result.err;
    const PdfDocument pdf(Keep(result, "margins.pdf"));
    const std::vector<PdfLine> lines = pdf.Lines(0);
    ASSERT_GT(lines.size(), 4u);
    const double sheetRight = pdf.PageSize(0).width() - 100;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {  // the paragraph's last line is not justified
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_NEAR(72, lines[i].Left(), 0.5);
        // Spaces widen by whole device units: a justified line ends within a space (3 pt at
        // 12 pt) of the margin.
        EXPECT_LE(lines[i].Right(), sheetRight + 0.5);
        EXPECT_GT(lines[i].Right(), sheetRight - 3) << "not justified to the right margin";
        EXPECT_NEAR(12, lines[i].words.front().fontSize, 0.01);
    }
    EXPECT_GE(lines.front().top, 90 - 0.5);
    EXPECT_LT(lines.back().Right(), sheetRight - 5);
    EXPECT_EQ(Words(text), Words(pdf.Text(0)));
}

TEST_F(FilterRunTest, StandardInputUnderABareEnvironmentGivesTheTextBackInASerifFace) {
    // What cupsd gives a filter: no HOME, no display, no runtime folder, a short PATH.
    const QStringList environment = {"PATH=/usr/bin:/bin",
                                     "FONTCONFIG_FILE=" + qEnvironmentVariable("FONTCONFIG_FILE"),
                                     "PAPERSIZE=a4",
                                     "TMPDIR=" + dir_.path(),
                                     "CONTENT_TYPE=text/plain",
                                     "FINAL_CONTENT_TYPE=application/pdf",
                                     "PRINTER=Somewhere",
                                     "CHARSET=utf-8"};
    // Windows-1252 bytes where the text is not UTF-8: decoded as the tool decodes them.
    const QByteArray input =
        "Caf\xE9"
        " cr\xE8"
        "me and more words\nA second line\n";
    const ToolResult result = Run("", {}, input, environment, /*bare=*/true);
    ASSERT_EQ(0, result.status) << result.err;
    const PdfDocument pdf(Keep(result, "stdin.pdf"));
    EXPECT_EQ(Words("Café crème and more words A second line"), Words(pdf.Text(0)));
    const std::vector<PdfFontInfo> fonts = pdf.Fonts();
    ASSERT_FALSE(fonts.empty());
    for (const PdfFontInfo& font : fonts) {
        EXPECT_TRUE(font.embedded) << font.name;
        EXPECT_NE(std::string::npos, font.name.find("Serif")) << font.name;
    }
    EXPECT_EQ(std::string::npos, result.err.find("ERROR:")) << result.err;
}

// The default face is Liberation Serif, else DejaVu Serif: a fontconfig of DejaVu alone.
TEST_F(FilterRunTest, WithoutLiberationSerifTheFaceIsDejaVuSerif) {
    const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu");
    if (!QFile::exists(dejavu + QStringLiteral("/DejaVuSerif.ttf")))
        GTEST_SKIP() << "DejaVu Serif is not installed (fonts-dejavu-core)";
    ASSERT_TRUE(WriteFile(
        Path("fonts.conf"),
        QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig><dir>%1</dir><cachedir>%2</cachedir>"
                       "</fontconfig>\n")
            .arg(dejavu, Path("cache"))
            .toUtf8()));
    ASSERT_TRUE(WriteFile(Path("job.txt"), "In another face\n"));
    const ToolResult result =
        Run("", Path("job.txt"), {}, {"FONTCONFIG_FILE=" + Path("fonts.conf")});
    ASSERT_EQ(0, result.status) << result.err;
    const PdfDocument pdf(Keep(result, "dejavu.pdf"));
    ASSERT_FALSE(pdf.Fonts().empty());
    for (const PdfFontInfo& font : pdf.Fonts())
        EXPECT_NE(std::string::npos, font.name.find("DejaVuSerif")) << font.name;
    EXPECT_EQ(Words("In another face"), Words(pdf.Text(0)));
}

TEST_F(FilterRunTest, BadJobsEndWithAnErrorLineAndNoPdf) {
    std::string binary =
        "\x7F"
        "ELF";
    binary += std::string("\0\0\x01\x02", 4) + std::string(5000, 'x');
    ASSERT_TRUE(WriteFile(Path("program"), QByteArray::fromStdString(binary)));
    std::string controls(3000, '\x01');
    controls += "a few letters";
    ASSERT_TRUE(WriteFile(Path("controls"), QByteArray::fromStdString(controls)));
    ASSERT_TRUE(WriteFile(Path("job.txt"), "fine text\n"));
    struct Row {
        const char* why;
        QString options;
        QString file;
        std::string error;  // the start of the ERROR: line
    };
    const std::vector<Row> rows = {
        {"NUL bytes", "", "program", "ERROR: the job's file is not text (it holds NUL bytes"},
        {"control characters", "", "controls", "ERROR: the job's file is not text ("},
        {"a missing file", "", "gone.txt", "ERROR: cannot open the job's file"},
        {"a bad size", "impagina-size=0", "job.txt", "ERROR: impagina-size=0: "},
        {"a bad alignment", "impagina-align=middle", "job.txt", "ERROR: impagina-align=middle: "},
        {"an unknown paper", "media=Tray1", "job.txt", "ERROR: media=Tray1: "},
        {"margins that leave no room", "page-left=400 page-right=400", "job.txt", "ERROR: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const ToolResult result = Run(row.options, Path(row.file));
        EXPECT_EQ(1, result.status) << result.err;
        EXPECT_EQ("", result.out.substr(0, 40)) << "output passed on for a failed job";
        EXPECT_NE(std::string::npos, result.err.find(row.error)) << result.err;
        size_t errors = 0;
        for (size_t at = result.err.find("ERROR:"); at != std::string::npos;
             at = result.err.find("ERROR:", at + 1))
            ++errors;
        EXPECT_EQ(1u, errors) << result.err;
    }
}

// CUPS cancels a job with SIGTERM: once the pages have begun to flow, the layout stops at its
// next piece, with an error line and status 1, and the PDF is not finished.
TEST_F(FilterRunTest, SigtermStopsTheLayout) {
    std::string text;
    text.reserve(31'000'000);
    for (int i = 0; text.size() < 30'000'000; ++i)
        text += "w" + std::to_string(i) + (i % 11 == 10 ? "\n" : " ");
    ASSERT_TRUE(WriteFile(Path("long.txt"), QByteArray::fromStdString(text)));
    QProcess process;
    process.start(QStringLiteral(IMPAGINATORE_FILTER),
                  {"17", "someone", "title", "1", "", Path("long.txt")});
    ASSERT_TRUE(process.waitForStarted(10000));
    ASSERT_TRUE(process.waitForReadyRead(60000)) << "no page came out";
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(60000)) << "SIGTERM did not stop the filter";
    const QByteArray out = process.readAllStandardOutput();
    const std::string err = process.readAllStandardError().toStdString();
    EXPECT_EQ(QProcess::NormalExit, process.exitStatus());
    EXPECT_EQ(1, process.exitCode()) << err;
    EXPECT_NE(std::string::npos, err.find("ERROR: interrupted")) << err;
    EXPECT_FALSE(out.trimmed().endsWith("%%EOF")) << "a whole PDF came out of a cancelled job";
}

// CUPS reads standard error line by line for the prefixes: a title or an option with line
// ends in it must not make lines without one.
TEST_F(FilterRunTest, EveryLogLineHasItsPrefix) {
    ASSERT_TRUE(WriteFile(Path("job.txt"), "fine text\n"));
    for (const QString& options : {QString(), QStringLiteral("impagina-font='Two\nLines'"),
                                   QStringLiteral("impagina-align='x\ny'")}) {
        QProcess process;
        process.start(QStringLiteral(IMPAGINATORE_FILTER),
                      {"1", "user", "A title\nINFO: forged", "1", options, Path("job.txt")});
        ASSERT_TRUE(process.waitForFinished(60000));
        const QList<QByteArray> lines = process.readAllStandardError().split('\n');
        ASSERT_GT(lines.size(), 1);
        EXPECT_TRUE(lines.back().isEmpty()) << "the log does not end with a line end";
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const QByteArray& line = lines[i];
            EXPECT_TRUE(line.startsWith("DEBUG: ") || line.startsWith("INFO: ") ||
                        line.startsWith("WARNING: ") || line.startsWith("ERROR: "))
                << line.toStdString();
            EXPECT_FALSE(line.startsWith("INFO: forged")) << "the title made a line of its own";
        }
    }
}

// A job on standard input (a pipe, read once) is checked as a file is, and printed from the
// copy the check read.
TEST_F(FilterRunTest, StandardInputIsCheckedAndPrintedWhole) {
    const ToolResult bad = Run("", {}, QByteArray("text, then\0a NUL", 17));
    EXPECT_EQ(1, bad.status) << bad.err;
    EXPECT_NE(std::string::npos,
              bad.err.find("ERROR: the job's file is not text (it holds NUL bytes, at byte 10)"))
        << bad.err;
    EXPECT_EQ("", bad.out);

    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "piped" + std::to_string(i) + (i % 10 == 9 ? "\n" : " ");
    const ToolResult good = Run("", {}, QByteArray::fromStdString(text));
    ASSERT_EQ(0, good.status) << good.err;
    const PdfDocument pdf(Keep(good, "piped.pdf"));
    // Line by line as placed (poppler's reading order mixes such uniform columns up).
    std::vector<std::string> back;
    for (int page = 0; page < pdf.Pages(); ++page) {
        for (const PdfLine& line : pdf.Lines(page)) {
            for (const PdfWord& word : line.words)
                back.push_back(word.text);
        }
    }
    EXPECT_TRUE(Words(text) == back) << back.size() << " words back";
}

TEST_F(FilterRunTest, AWrongCommandLineIsRefused) {
    QProcess process;
    process.start(QStringLiteral(IMPAGINATORE_FILTER), {"1", "user"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(QProcess::NormalExit, process.exitStatus());
    EXPECT_EQ(1, process.exitCode());
    EXPECT_TRUE(process.readAllStandardError().startsWith("Usage: impagina-texttopdf"));
}

}  // namespace
}  // namespace impaginatore::testing
