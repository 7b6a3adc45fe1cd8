// What impagina does when the user leaves things out: margins of 2 cm on every side, the face
// that prints in place of a font that is not installed named, and the PDF file written when
// there is no printer to print on named on standard error. Run without a CUPS server.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "tests/cli/ToolRun.h"
#include "tests/host/FileEntries.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

constexpr double kTwoCentimetres = 1134 / 20.0;  // the engine's 567 twips to the centimetre
constexpr double kTolerance = 0.05;              // points

// A README as people write them: a title, paragraphs longer than a line, a list, a code block,
// a table; two pages of it.
std::string ReadmeLike() {
    std::string text = "# Widget\n\nWidget formats plain text files for the printer.\n\n";
    for (int section = 1; section <= 6; ++section) {
        text += "## Section " + std::to_string(section) + "\n\n";
        for (int paragraph = 0; paragraph < 3; ++paragraph) {
            text +=
                "Each paragraph runs over several lines so that it wraps at the right "
                "margin: the words go on until the line is full, and then the next line "
                "starts at the left margin again, as any reader of a manual expects.\n\n";
        }
        text += "- one item\n- another item with a few more words\n\n";
        text +=
            "```sh\nwidget --width 80 --columns 2 --header 'chapter one' notes.txt > "
            "notes.ps && lp notes.ps\n```\n\n";
        text += "| option | what it does |\n|---|---|\n| --width | the line's width |\n\n";
    }
    return text;
}

class ToolDefaultsTest : public ::testing::Test {
  protected:
    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    void Write(const QString& name, const std::string& bytes) const {
        ASSERT_TRUE(WriteFile(Path(name), QByteArray::fromStdString(bytes)));
    }
    QTemporaryDir dir_;
};

TEST_F(ToolDefaultsTest, WithoutMarginsTheTextKeepsTwoCentimetresFromEveryEdge) {
    Write("README.md", ReadmeLike());
    const ToolResult result = RunImpagina({"README.md", "-o", "readme.pdf"}, dir_.path());
    ASSERT_EQ(0, result.status) << result.err;
    EXPECT_EQ("", result.err);
    const PdfDocument pdf(Path("readme.pdf"));
    ASSERT_GE(pdf.Pages(), 2) << "the fixture must break a page to show the bottom margin";
    const double width = pdf.PageSize(0).width(), height = pdf.PageSize(0).height();
    EXPECT_NEAR(595, width, 1) << "A4";

    const std::vector<PdfLine> first = pdf.Lines(0);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ("#", first.front().words.front().text);
    EXPECT_NEAR(kTwoCentimetres, first.front().Left(), kTolerance);
    // The line's top is the margin; poppler's box starts at the face's ascent, just below it.
    EXPECT_GE(first.front().top, kTwoCentimetres - kTolerance);
    EXPECT_LT(first.front().top, kTwoCentimetres + 1);
    for (int page = 0; page < pdf.Pages(); ++page) {
        SCOPED_TRACE(page);
        double widest = 0;
        for (const PdfLine& line : pdf.Lines(page)) {
            EXPECT_NEAR(kTwoCentimetres, line.Left(), kTolerance) << line.words.front().text;
            EXPECT_LE(line.Right(), width - kTwoCentimetres + kTolerance);
            widest = std::max(widest, line.Right());
            EXPECT_LE(line.words.front().bottom, height - kTwoCentimetres + kTolerance);
        }
        // Wrapped lines end near the right margin, not somewhere short of it (the last page
        // may hold too little to show it).
        if (page + 1 < pdf.Pages()) {
            EXPECT_GT(widest, width - kTwoCentimetres - 30);
        }
    }
    // The first page is full: its last line within two lines of the bottom margin.
    EXPECT_GT(first.back().words.front().bottom, height - kTwoCentimetres - 2 * 11.5);
}

TEST_F(ToolDefaultsTest, TheDefaultIsTwoCentimetresWhateverTheUnit) {
    Write("text.txt", "first words\n");
    struct Row {
        const char* why;
        QStringList arguments;
        double left, top;  // points
    };
    const std::vector<Row> rows = {
        {"one margin in inches: the others 2 cm",
         {"--unit", "inches", "--left", "1"},
         72,
         kTwoCentimetres},
        {"one margin in characters", {"--unit", "characters", "--top", "3"}, kTwoCentimetres, 36},
        {"0 is still a margin", {"--unit", "mm", "--left", "0", "--top", "0"}, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const ToolResult result =
            RunImpagina(row.arguments + QStringList{"text.txt", "-o", "out.pdf"}, dir_.path());
        ASSERT_EQ(0, result.status) << result.err;
        const PdfDocument pdf(Path("out.pdf"));
        const PdfLine line = pdf.Lines(0).front();
        EXPECT_NEAR(row.left, line.Left(), kTolerance);
        EXPECT_GE(line.top, row.top - kTolerance);
        EXPECT_LT(line.top, row.top + 1);
    }
}

// Under the tests' fontconfig configuration an unknown family falls back to DejaVu Sans, and
// Arial to its metric twin, Liberation Sans.
TEST_F(ToolDefaultsTest, AFontThatIsNotInstalledIsNamedWithTheFaceUsed) {
    Write("text.txt", "some text\n");
    struct Row {
        const char* why;
        QString font;
        std::string warning;  // empty: none
    };
    const std::vector<Row> rows = {
        {"an unknown family", "Foo Sans",
         "impagina: no font \"Foo Sans\" here: printing in \"DejaVu Sans\"\n"},
        {"a family replaced by its metric twin", "Arial",
         "impagina: no font \"Arial\" here: printing in \"Liberation Sans\"\n"},
        {"an installed family in another case", "liberation serif", ""},
        {"an installed family in capitals", "LIBERATION MONO", ""},
        {"a family that two foundries make (Qt names it \"Nimbus Sans [urw]\")", "Nimbus Sans", ""},
        {"a generic family", "monospace", ""},
        {"another generic family, capitalised", "Serif", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const ToolResult counted =
            RunImpagina({"--font", row.font, "--count-pages", "text.txt"}, dir_.path());
        EXPECT_EQ(0, counted.status) << counted.err;
        EXPECT_EQ("1\n", counted.out);
        EXPECT_EQ(row.warning, counted.err);
    }

    // The face named is the face printed.
    const ToolResult printed =
        RunImpagina({"--font", "Foo Sans", "text.txt", "-o", "out.pdf"}, dir_.path());
    ASSERT_EQ(0, printed.status) << printed.err;
    EXPECT_EQ(rows[0].warning, printed.err);
    const std::string face = PdfDocument(Path("out.pdf")).Words(0).front().font;
    EXPECT_NE(std::string::npos, face.find("+DejaVuSans")) << face;
}

// With no CUPS there is no default queue: the job goes to the built-in PDF printer, and the
// file it wrote is named, complete, even with --quiet.
TEST_F(ToolDefaultsTest, WithoutADefaultPrinterTheFileWrittenIsNamed) {
    Write("text.txt", "into a file\n");
    // A tab in the folder's name comes out as an escape, and the line stays one line.
    const QString folder = Path("out\tfolder");
    const QString environment = QStringLiteral("IMPAGINATORE_PDF_DIR=") + folder;
    struct Row {
        const char* why;
        QStringList arguments;
        QString said;  // before the file's name
    };
    const std::vector<Row> rows = {
        {"no printer named", {"text.txt"}, "impagina: no default printer: wrote "},
        {"--quiet still says where the output went",
         {"-q", "text.txt"},
         "impagina: no default printer: wrote "},
        {"the PDF printer named, but no file",
         {"-P", "Impaginatore PDF", "text.txt"},
         "impagina: wrote "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        ASSERT_TRUE(QDir(folder).removeRecursively());
        const ToolResult result = RunImpagina(row.arguments, dir_.path(), {}, {environment});
        ASSERT_EQ(0, result.status) << result.err;
        const QRegularExpressionMatch said =
            QRegularExpression("^" + QRegularExpression::escape(row.said) + "\"(.*)\"\n$")
                .match(QString::fromStdString(result.err));
        ASSERT_TRUE(said.hasMatch()) << result.err;
        QString named = said.captured(1);
        EXPECT_TRUE(named.startsWith(Path("out\\tfolder/"))) << named.toStdString();
        named.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        ASSERT_EQ(1, files.size());
        EXPECT_EQ(QDir(folder).filePath(files.front()), named);
        EXPECT_EQ(1u, PdfDocument(named).Find(0, "into").size());
    }
}

}  // namespace
}  // namespace impaginatore::testing
