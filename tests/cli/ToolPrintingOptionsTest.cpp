// impagina's printing options on the built-in PDF printer, read back from the files it writes:
// the paper (--paper, turned by --landscape, over the system's paper), the pages written
// (--pages), sides and collation, which a file has not, and CUPS options, which it refuses.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "tests/cli/FivePages.h"
#include "tests/cli/ToolRun.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

class ToolPrintingOptionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QFile file(Path("five.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(FivePages());
    }
    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    QStringList PdfFiles() const {
        return QDir(dir_.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    }

    QTemporaryDir dir_;
};

TEST_F(ToolPrintingOptionsTest, ThePaperIsTheFilesPageSize) {
    struct Row {
        const char* why;
        QStringList arguments;
        QStringList environment;
        QSizeF points;  // every page's
    };
    const double mm = 72 / 25.4;  // the file's page sizes are in whole points
    const std::vector<Row> rows = {
        {"the system's paper without --paper (the tests' PAPERSIZE, A4)",
         {},
         {},
         QSizeF(210 * mm, 297 * mm)},
        {"Letter by name", {"--paper", "Letter"}, {}, QSizeF(612, 792)},
        {"over the system's paper",
         {"--paper", "a4"},
         {"PAPERSIZE=letter"},
         QSizeF(210 * mm, 297 * mm)},
        {"a size in millimetres", {"--paper", "100x150mm"}, {}, QSizeF(100 * mm, 150 * mm)},
        {"a size no sheet has", {"--paper", "123x234mm"}, {}, QSizeF(123 * mm, 234 * mm)},
        {"in centimetres", {"--paper", "21x29.7cm"}, {}, QSizeF(210 * mm, 297 * mm)},
        {"in points", {"--paper", "612x1008pt"}, {}, QSizeF(612, 1008)},
        {"Executive is 7.25 by 10.5 inches", {"--paper", "executive"}, {}, QSizeF(522, 756)},
        {"turned by --landscape", {"--paper", "A5", "--landscape"}, {}, QSizeF(210 * mm, 148 * mm)},
        {"an abbreviated option", {"--pap=legal"}, {}, QSizeF(612, 1008)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        QFile::remove(Path("out.pdf"));
        const ToolResult result = RunImpagina(QStringList(row.arguments) << "-o"
                                                                         << "out.pdf"
                                                                         << "five.txt",
                                              dir_.path(), {}, row.environment);
        ASSERT_EQ(0, result.status) << result.err;
        const PdfDocument document(Path("out.pdf"));
        ASSERT_EQ(5, document.Pages());
        for (int page = 0; page < document.Pages(); ++page) {
            EXPECT_NEAR(row.points.width(), document.PageSize(page).width(), 0.5) << page;
            EXPECT_NEAR(row.points.height(), document.PageSize(page).height(), 0.5) << page;
        }
    }
}

// The text is laid out for the sheet: a page of Letter holds more lines than one of A5.
TEST_F(ToolPrintingOptionsTest, TheJobIsLaidOutForThePaper) {
    QByteArray lines;
    for (int line = 1; line <= 200; ++line)
        lines += "line " + QByteArray::number(line) + "\n";
    const auto pages = [&](const QString& paper) {
        const ToolResult result =
            RunImpagina({"--count-pages", "--paper", paper}, dir_.path(), lines);
        EXPECT_EQ(0, result.status) << result.err;
        return std::atoi(result.out.c_str());
    };
    const int letter = pages(QStringLiteral("Letter")), a5 = pages(QStringLiteral("A5"));
    EXPECT_GT(letter, 0);
    EXPECT_GT(a5, letter);
}

TEST_F(ToolPrintingOptionsTest, OnlyTheChosenPagesAreWritten) {
    struct Row {
        const char* why;
        QString pages;
        std::vector<int> written;
    };
    const std::vector<Row> rows = {
        {"a range", "2-3", {2, 3}},
        {"a page and a range to the end", "1,4-", {1, 4, 5}},
        {"a range from the first page", "-2", {1, 2}},
        {"in the document's order, whatever the ranges' order", "5,1", {1, 5}},
        {"a range beyond the last page holds what there is", "4-9", {4, 5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        QFile::remove(Path("out.pdf"));
        const ToolResult result =
            RunImpagina({"--pages", row.pages, "-qo", "out.pdf", "five.txt"}, dir_.path());
        ASSERT_EQ(0, result.status) << result.err;
        EXPECT_EQ(row.written, PageNumbers(PdfDocument(Path("out.pdf"))));
    }

    // No page of the job in the ranges: nothing is written, and the run fails.
    QFile::remove(Path("out.pdf"));
    const ToolResult none =
        RunImpagina({"--pages", "7-", "-o", "out.pdf", "five.txt"}, dir_.path());
    EXPECT_EQ(1, none.status);
    EXPECT_EQ(
        "impagina: printer \"Impaginatore PDF\": no page of the job is in the chosen pages "
        "7-\n",
        none.err);
    EXPECT_TRUE(PdfFiles().isEmpty()) << PdfFiles().join(' ').toStdString();

    const ToolResult backwards = RunImpagina({"--pages", "3-2", "five.txt"}, dir_.path());
    EXPECT_EQ(2, backwards.status);
    EXPECT_EQ("impagina: --pages: '3-2' has a range that ends before it starts: 3-2\n",
              backwards.err);
}

// A file has no sides and no collation: they are accepted and change nothing in it.
TEST_F(ToolPrintingOptionsTest, SidesAndCollationLeaveAFileAsItIs) {
    const ToolResult plain = RunImpagina({"-o", "plain.pdf", "five.txt"}, dir_.path());
    ASSERT_EQ(0, plain.status) << plain.err;
    const ToolResult chosen = RunImpagina(
        {"--sides", "two-sided-short-edge", "--collate", "-n2", "-o", "chosen.pdf", "five.txt"},
        dir_.path());
    ASSERT_EQ(0, chosen.status) << chosen.err;
    EXPECT_EQ("", chosen.err);
    EXPECT_EQ(PageNumbers(PdfDocument(Path("plain.pdf"))),
              PageNumbers(PdfDocument(Path("chosen.pdf"))));
}

// CUPS options have no queue to go to on the PDF printer: refused before anything is written,
// for an output file as a wrong command line, for the PDF printer as the current printer (no
// CUPS here) as a failed job.
TEST_F(ToolPrintingOptionsTest, CupsOptionsAreRefusedForTheFilePrinter) {
    const ToolResult forFile =
        RunImpagina({"-o", "job-priority=80", "-o", "out.pdf", "five.txt"}, dir_.path());
    EXPECT_EQ(2, forFile.status);
    EXPECT_EQ("impagina: -o job-priority=80 only applies to a printer queue, not to --output\n",
              forFile.err);

    const ToolResult forDefault = RunImpagina({"-o", "job-priority=80", "five.txt"}, dir_.path());
    EXPECT_EQ(1, forDefault.status);
    EXPECT_EQ(
        "impagina: -o job-priority=80 only applies to a printer queue, not to the printer "
        "\"Impaginatore PDF\"\n",
        forDefault.err);
    EXPECT_TRUE(PdfFiles().isEmpty()) << PdfFiles().join(' ').toStdString();

    // A file whose name looks like an option is written with --output, or as a path.
    for (const QString& spelled :
         {QStringLiteral("--output=x=y.pdf"), QStringLiteral("-o./x=y.pdf")}) {
        SCOPED_TRACE(spelled.toStdString());
        QFile::remove(Path("x=y.pdf"));
        const ToolResult named = RunImpagina({spelled, "five.txt"}, dir_.path());
        ASSERT_EQ(0, named.status) << named.err;
        EXPECT_EQ(5, PdfDocument(Path("x=y.pdf")).Pages());
    }
}

}  // namespace
}  // namespace impaginatore::testing
