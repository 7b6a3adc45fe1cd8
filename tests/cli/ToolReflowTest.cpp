// impagina --reflow end to end: a hard-wrapped licence justified to both margins with every word
// kept, and a long hard-wrapped text laid out exactly as the same text written one line per
// paragraph, by every path of the layout (pieces, a paragraph longer than the tool holds, page by
// page with a footer, beside a picture) and by --fit and --count-pages.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/cli/TextWords.h"
#include "tests/cli/ToolRun.h"
#include "tests/host/FileEntries.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

// A4 in points, with margins of 2 cm (1134 twips).
constexpr double kPageWidth = 595.276;
constexpr double kLeft = 1134 / 20.0, kRight = kPageWidth - kLeft, kTop = 1134 / 20.0;
constexpr double kSpace = 11 * 0.25;  // a space of Liberation Serif at 11 points
const QStringList kLayout = {"--margins",        "2,2,2,2", "--unit", "cm",      "--font",
                             "Liberation Serif", "--size",  "11",     "--align", "justify"};

struct PlacedLine {
    int page = 0;
    PdfLine line;
};

std::vector<PlacedLine> LinesOf(const PdfDocument& pdf) {
    std::vector<PlacedLine> lines;
    for (int page = 0; page < pdf.Pages(); ++page) {
        for (PdfLine& line : pdf.Lines(page))
            lines.push_back({page, std::move(line)});
    }
    return lines;
}

std::vector<std::string> WordsOf(const std::vector<PlacedLine>& lines) {
    std::vector<std::string> words;
    for (const PlacedLine& placed : lines) {
        for (const PdfWord& word : placed.line.words)
            words.push_back(word.text);
    }
    return words;
}

// Whether line `i` ends its paragraph, as the page shows it: the document's last line, or one
// followed by an indented line, or by a gap of a blank line (on its page, or at the top of the
// next).
bool EndsParagraph(const std::vector<PlacedLine>& lines, size_t i, double pitch) {
    if (i + 1 == lines.size())
        return true;
    const PlacedLine& next = lines[i + 1];
    if (next.line.Left() > kLeft + 1)
        return true;
    if (next.page != lines[i].page)
        return next.line.top > kTop + pitch / 2;
    return next.line.top - lines[i].line.top > pitch * 1.5;
}

class ToolReflowTest : public ::testing::Test {
  protected:
    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    void Write(const QString& name, const std::string& bytes) const {
        ASSERT_TRUE(WriteFile(Path(name), QByteArray::fromStdString(bytes)));
    }

    ToolResult Run(const QStringList& arguments) const {
        return RunImpagina(arguments, dir_.path());
    }

    std::vector<PlacedLine> Print(const QStringList& arguments, const QString& output) const {
        const ToolResult result = Run(arguments + QStringList{"-o", output});
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_EQ("", result.err);
        return LinesOf(PdfDocument(Path(output)));
    }

    QTemporaryDir dir_;
};

TEST_F(ToolReflowTest, AHardWrappedLicenceIsJustifiedToBothMarginsWithEveryWordKept) {
    QFile licence(QStringLiteral(IMPAGINATORE_CLI_DATA "/GPL-3.txt"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    const std::string text = licence.readAll().toStdString();

    const std::vector<PlacedLine> lines =
        Print(kLayout + QStringList{"--reflow", QStringLiteral(IMPAGINATORE_CLI_DATA "/GPL-3.txt")},
              "reflowed.pdf");
    ASSERT_GT(lines.size(), 100u);
    EXPECT_EQ(Words(text), WordsOf(lines)) << "every word, once, in order";

    // A justified line reaches the margin with the space it breaks at: its last word ends at
    // most one space short, give or take the whole twips the engine rounds its gaps to. That
    // holds for the lines broken where the licence puts two spaces after a sentence too: the
    // reflow makes them one, so no second space is left at the line's end to be stretched.
    const double pitch = lines[1].line.top - lines[0].line.top;
    ASSERT_GT(pitch, 10);
    size_t inside = 0;  // lines that are not a paragraph's last
    for (size_t i = 0; i < lines.size(); ++i) {
        const PdfLine& line = lines[i].line;
        EXPECT_GE(line.Left(), kLeft - kPositionTolerance);
        EXPECT_LE(line.Right(), kRight + 0.5);
        if (EndsParagraph(lines, i, pitch))
            continue;
        ++inside;
        EXPECT_GE(line.Right(), kRight - kSpace - 0.5)
            << "page " << lines[i].page + 1 << ", line starting '" << line.words.front().text
            << "' ends at " << line.Right();
    }
    EXPECT_GT(inside, lines.size() / 2) << "most lines are inside a paragraph";

    // The same licence without --reflow: each line is a paragraph, ending short of the margin.
    const std::vector<PlacedLine> kept = Print(
        kLayout + QStringList{QStringLiteral(IMPAGINATORE_CLI_DATA "/GPL-3.txt")}, "kept.pdf");
    EXPECT_EQ(Words(text), WordsOf(kept));
    size_t reaching = 0;
    for (const PlacedLine& placed : kept)
        reaching += placed.line.Right() >= kRight - kSpace ? 1 : 0;
    EXPECT_LT(reaching, kept.size() / 10) << reaching << " of " << kept.size() << " lines";
}

// Numbered words written as paragraphs of `sizes[i]` words: hard-wrapped at about 70 columns
// (lines ended by LF, with no trailing spaces, so that a join replaces each line end by one
// space, character for character), or each paragraph on one line. Paragraphs are separated by a
// blank line; every third starts with a list mark and every fifth is indented.
std::string Paragraphs(const std::vector<int>& sizes, bool wrapped) {
    std::string text;
    int number = 0;
    for (size_t p = 0; p < sizes.size(); ++p) {
        if (p > 0)
            text += "\n";
        std::string line = p % 3 == 2 ? "- " : p % 5 == 4 ? "    " : "";
        for (int i = 0; i < sizes[p]; ++i) {
            char word[16];
            std::snprintf(word, sizeof word, "w%06d", ++number);
            if (wrapped && line.size() + 1 + 7 > 70) {
                text += line + "\n";
                line.clear();
            } else if (!line.empty() && line.back() != ' ') {
                line += ' ';
            }
            line += word;
        }
        text += line + "\n";
    }
    return text;
}

TEST_F(ToolReflowTest, AHardWrappedTextLaysOutAsTheSameTextWithOneLinePerParagraph) {
    // A paragraph of 9000 words (72,000 characters) is longer than the tool reads at once, and
    // than the layout prints in one call; the others span the pieces' cuts.
    const std::vector<int> sizes = {40, 700, 3, 9000, 120, 1, 2500, 60};
    Write("wrapped.txt", Paragraphs(sizes, true));
    Write("joined.txt", Paragraphs(sizes, false));
    QImage picture(300, 400, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(Path("picture.png"), "PNG"));

    for (const QStringList& extra : {QStringList{}, QStringList{"--footer", "page %p of %P"},
                                     QStringList{"--picture-beside", "picture.png"}}) {
        SCOPED_TRACE(extra.join(' ').toStdString());
        const std::vector<PlacedLine> reflowed =
            Print(kLayout + extra + QStringList{"--reflow", "wrapped.txt"}, "reflowed.pdf");
        const std::vector<PlacedLine> joined =
            Print(kLayout + extra + QStringList{"joined.txt"}, "joined.pdf");
        ASSERT_EQ(joined.size(), reflowed.size());
        for (size_t i = 0; i < joined.size(); ++i) {
            const PdfLine& a = joined[i].line;
            const PdfLine& b = reflowed[i].line;
            ASSERT_EQ(joined[i].page, reflowed[i].page) << "line " << i;
            ASSERT_EQ(a.words.size(), b.words.size()) << "line " << i;
            EXPECT_EQ(a.words.front().text, b.words.front().text) << "line " << i;
            EXPECT_NEAR(a.top, b.top, kPositionTolerance) << "line " << i;
            EXPECT_NEAR(a.Left(), b.Left(), kPositionTolerance) << "line " << i;
            EXPECT_NEAR(a.Right(), b.Right(), kPositionTolerance) << "line " << i;
        }
        for (const char* question : {"--count-pages", "--fit"}) {
            const ToolResult a = Run(kLayout + extra + QStringList{question, "joined.txt"});
            const ToolResult b =
                Run(kLayout + extra + QStringList{question, "--reflow", "wrapped.txt"});
            ASSERT_EQ(0, a.status) << a.err;
            EXPECT_EQ(a.out, b.out) << question;
        }
        ASSERT_TRUE(QFile::remove(Path("reflowed.pdf")));
        ASSERT_TRUE(QFile::remove(Path("joined.pdf")));
    }
}

}  // namespace
}  // namespace impaginatore::testing
