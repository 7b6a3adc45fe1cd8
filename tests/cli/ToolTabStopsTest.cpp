// Tabs printed by impagina: tab-indented code and a tab-separated table land where `expand`
// puts their columns in a monospaced face, on stops of eight space widths from the margin in a
// proportional one, and --fit and --count-pages still agree with the pages printed.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/cli/ToolRun.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

constexpr double kLeft = 72;         // --left 1440 twips, in points
constexpr double kTolerance = 0.05;  // points

// Code indented with tabs and a table parted by them. Rows of the table hold text that ends
// exactly on a stop (a tab then moves a whole stop on), text one column short of one (a tab of
// one column), and text wider than a stop.
const char kFixture[] =
    "/* tab-indented code and a tab-separated table */\n"
    "int main(void) {\n"
    "\tint total = 0;\n"
    "\tfor (int i = 0; i < 10; ++i) {\n"
    "\t\ttotal += i;\t/* a comment after code */\n"
    "\t}\n"
    "\treturn total;\n"
    "}\n"
    "\n"
    "name\tqty\tprice\tnote\n"
    "abcdefgh\t8\t1.00\texactly on a stop\n"
    "abcd\t4\t3.00\ton a stop of four\n"
    "1234567\t7\t2.50\tone column short\n"
    "averyverylongidentifier\t23\t10.00\twider than a stop\n"
    "x\ty\tz\n"
    "\t\t\tthree tabs in\n"
    "two  spaces\tthen\ttabs\n";

// A word read back from pdftotext -bbox, in points from the page's top-left corner.
struct BoxedWord {
    std::string text;
    double left = 0, right = 0, top = 0;
};

// The words of the first page, grouped into lines top to bottom, each left to right.
std::vector<std::vector<BoxedWord>> LinesOfPdf(const QString& pdf) {
    QProcess process;
    process.start("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
    EXPECT_TRUE(process.waitForFinished(30000)) << "pdftotext did not finish";
    EXPECT_EQ(0, process.exitCode()) << process.readAllStandardError().toStdString();
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression word(
        R"re(<word xMin="([0-9.]+)" yMin="(-?[0-9.]+)" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re");
    std::vector<BoxedWord> words;
    for (const QRegularExpressionMatch& m : word.globalMatch(html)) {
        const QString text =
            m.captured(4).replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
        words.push_back({text.toStdString(), m.captured(1).toDouble(), m.captured(3).toDouble(),
                         m.captured(2).toDouble()});
    }
    std::stable_sort(words.begin(), words.end(),
                     [](const BoxedWord& a, const BoxedWord& b) { return a.top < b.top - 0.5; });
    std::vector<std::vector<BoxedWord>> lines;
    for (const BoxedWord& w : words) {
        if (lines.empty() || std::abs(lines.back().front().top - w.top) > 0.5)
            lines.emplace_back();
        lines.back().push_back(w);
    }
    for (auto& line : lines) {
        std::sort(line.begin(), line.end(),
                  [](const BoxedWord& a, const BoxedWord& b) { return a.left < b.left; });
    }
    return lines;
}

// A word of a line of text and the column it starts in.
struct ColumnWord {
    std::string text;
    size_t column = 0;
    size_t tabsBefore = 0;  // in the text as written: the tabs right before it
};

// The words of each line that is not blank, with the column each starts in.
std::vector<std::vector<ColumnWord>> WordsByColumn(const std::string& text) {
    std::vector<std::vector<ColumnWord>> lines;
    std::vector<ColumnWord> line;
    size_t column = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '\n';
        if (c == '\n') {
            if (!line.empty())
                lines.push_back(line);
            line.clear();
            column = 0;
            continue;
        }
        if (c != ' ' && c != '\t') {
            if (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t' || text[i - 1] == '\n') {
                size_t tabs = 0;
                while (tabs < i && text[i - 1 - tabs] == '\t')
                    ++tabs;
                line.push_back({"", column, tabs});
            }
            line.back().text += c;
        }
        ++column;
    }
    return lines;
}

// The fixture as `expand -t N` writes it.
std::string Expanded(const std::string& text, int tabSize) {
    QProcess process;
    process.start("expand", {"-t", QString::number(tabSize)});
    process.write(QByteArray::fromStdString(text));
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000)) << "expand did not finish";
    return process.readAllStandardOutput().toStdString();
}

// A space's advance in `family` at `points`, from the face's own design metrics.
double SpaceAdvance(const char* family, double points) {
    QFont font(family);
    font.setPixelSize(1000);
    const QRawFont face = QRawFont::fromFont(font);
    EXPECT_EQ(QString(family), face.familyName()) << "the tests' fonts must provide it";
    const QList<quint32> glyphs = face.glyphIndexesForString(" ");
    const QList<QPointF> advances =
        face.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    return advances.at(0).x() / 1000 * points;
}

class ToolTabStopsTest : public ::testing::Test {
  protected:
    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    void Write(const QString& name, const std::string& text) const {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(text));
    }

    // Prints `file` with `arguments` into out.pdf.
    void Print(QStringList arguments, const QString& file) const {
        arguments << "-o"
                  << "out.pdf" << file;
        const ToolResult result = RunImpagina(arguments, dir_.path());
        ASSERT_EQ(0, result.status) << result.err;
        ASSERT_EQ("", result.err);
    }

    QTemporaryDir dir_;
};

// In Liberation Mono every word starts exactly in the column `expand` gives it: the column times
// the face's space advance from the margin. Nothing is lost: every word reads back.
TEST_F(ToolTabStopsTest, MonospacedWordsStartWhereExpandPutsThem) {
    Write("code.txt", kFixture);
    const double space = SpaceAdvance("Liberation Mono", 10);
    struct Row {
        const char* why;
        QStringList arguments;
        int tabSize;
    };
    const Row rows[] = {
        {"the default: stops every 8 columns", {}, 8},
        {"--tab-size 4", {"--tab-size", "4"}, 4},
        {"--tab-size 1: a tab is one column at least", {"--tab-size", "1"}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        Print(row.arguments +
                  QStringList{"--font", "Liberation Mono", "--size", "10", "--left", "1440"},
              "code.txt");
        const PdfDocument pdf(Path("out.pdf"));
        ASSERT_EQ(1, pdf.Pages());
        for (const PdfFontInfo& font : pdf.Fonts())
            EXPECT_NE(std::string::npos, font.name.find("LiberationMono")) << font.name;

        const std::vector<std::vector<ColumnWord>> expected =
            WordsByColumn(Expanded(kFixture, row.tabSize));
        const std::vector<std::vector<BoxedWord>> printed = LinesOfPdf(Path("out.pdf"));
        ASSERT_EQ(expected.size(), printed.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i + 1));
            ASSERT_EQ(expected[i].size(), printed[i].size());
            for (size_t w = 0; w < expected[i].size(); ++w) {
                EXPECT_EQ(expected[i][w].text, printed[i][w].text);
                EXPECT_NEAR(kLeft + expected[i][w].column * space, printed[i][w].left, kTolerance)
                    << printed[i][w].text << " is not in column " << expected[i][w].column;
            }
        }
    }
}

// In Liberation Sans each word after a tab starts on the first multiple of eight space widths,
// from the left margin, past the end of the text before the tab.
TEST_F(ToolTabStopsTest, ProportionalWordsAfterATabStartOnTheNextStop) {
    Write("table.txt", kFixture);
    Print({"--font", "Liberation Sans", "--size", "10", "--left", "1440"}, "table.txt");
    const double stop = 8 * SpaceAdvance("Liberation Sans", 10);
    const std::vector<std::vector<ColumnWord>> written = WordsByColumn(kFixture);
    const std::vector<std::vector<BoxedWord>> printed = LinesOfPdf(Path("out.pdf"));
    ASSERT_EQ(written.size(), printed.size());
    size_t checked = 0;
    for (size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        ASSERT_EQ(written[i].size(), printed[i].size());
        for (size_t w = 0; w < written[i].size(); ++w) {
            const BoxedWord& word = printed[i][w];
            EXPECT_EQ(written[i][w].text, word.text);
            const size_t tabs = written[i][w].tabsBefore;
            if (tabs == 0)
                continue;
            const double stops = (word.left - kLeft) / stop;
            EXPECT_NEAR(std::round(stops), stops, kTolerance / stop)
                << word.text << " is not on a stop";
            if (w == 0) {
                EXPECT_NEAR(static_cast<double>(tabs), stops, kTolerance / stop)
                    << "leading tabs move a stop each from the margin";
            } else {
                // The first stop past the text before the tabs, then a stop for each other tab.
                const double before = printed[i][w - 1].right;
                EXPECT_GT(word.left, before + (tabs - 1) * stop) << word.text;
                EXPECT_LE(word.left, before + tabs * stop + kTolerance) << word.text;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 20u);
}

// Numbered words ("w0001", ...) parted by tabs and now and then a space, in paragraphs longer
// than a line, so that lines break both at spaces and inside tab-separated runs.
std::string TabbedWords(int count, int perParagraph) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        char word[16];
        std::snprintf(word, sizeof word, "w%04d", i);
        text += word;
        text += (i % perParagraph == 0 || i == count) ? "\n" : i % 3 == 0 ? " " : "\t";
    }
    return text;
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + " ") {
        if (c != ' ' && c != '\t' && c != '\n') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// The wrap stays exact with tabs: --fit counts the characters that the print then puts on the
// first page, --count-pages the pages it prints, and no line runs past the right margin.
TEST_F(ToolTabStopsTest, FitAndCountPagesAgreeWithThePrintOfATabbedText) {
    const std::string text = TabbedWords(1200, 40);
    Write("tabbed.txt", text);
    struct Row {
        const char* why;
        QStringList arguments;
        bool withinTheMargins;  // justified lines with tabs may end past the box by under a stop
    };
    const QStringList margins = {"--margins", "2,3,2,2", "--unit", "cm"};
    const std::vector<Row> rows = {
        {"defaults", {}, true},
        {"margins, tab size 4", margins + QStringList{"--tab-size", "4"}, true},
        {"large font, double spacing, tab size 13",
         margins + QStringList{"--size", "15", "--spacing", "2", "--tab-size", "13"}, true},
        {"justified", margins + QStringList{"--align", "justify"}, false},
        {"centred, with a footer of the page count",
         margins + QStringList{"--align", "center", "--footer", "%p of %P"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const ToolResult fit =
            RunImpagina(row.arguments + QStringList{"--fit", "tabbed.txt"}, dir_.path());
        ASSERT_EQ(0, fit.status) << fit.err;
        const ToolResult count =
            RunImpagina(row.arguments + QStringList{"--count-pages", "tabbed.txt"}, dir_.path());
        ASSERT_EQ(0, count.status) << count.err;
        Print(row.arguments, "tabbed.txt");
        const PdfDocument pdf(Path("out.pdf"));
        ASSERT_GT(pdf.Pages(), 1);
        EXPECT_EQ(std::to_string(pdf.Pages()) + "\n", count.out);

        const size_t fitting = std::stoul(fit.out);
        const std::vector<std::string> fitted = Split(text.substr(0, fitting));
        std::vector<std::string> firstPage;
        for (const PdfLine& line : pdf.Lines(0)) {
            for (const PdfWord& word : line.words) {
                if (word.text[0] == 'w')  // not the footer
                    firstPage.push_back(word.text);
            }
        }
        EXPECT_EQ(fitted, firstPage);

        const double right =
            pdf.PageSize(0).width() - (row.arguments.isEmpty() ? 0 : 3 / 2.54 * 72);
        for (int page = 0; page < pdf.Pages() && row.withinTheMargins; ++page) {
            for (const PdfLine& line : pdf.Lines(page))
                EXPECT_LE(line.Right(), right + kTolerance) << "page " << page + 1;
        }
    }
}

}  // namespace
}  // namespace impaginatore::testing
