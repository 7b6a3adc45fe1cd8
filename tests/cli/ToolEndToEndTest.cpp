// impagina end to end: the built tool run as a user runs it, its PDFs read back with poppler.
// Each layout option reaches the page, --fit and --count-pages agree with what is then printed,
// pictures, form feeds, standard input and Windows-1252 input, and every error with its message
// and exit status, with no output file left behind.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "tests/cli/TextWords.h"
#include "tests/cli/ToolRun.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {
namespace {

// The A4 sheet of the PDF printer, in points, and margins of 2, 2, 3 and 2 cm (567 twips each).
constexpr double kPageWidth = 595, kPageHeight = 842;
constexpr double kLeft = 1134 / 20.0, kRight = kPageWidth - kLeft, kTop = 1701 / 20.0;
constexpr double kSpace = 2.78;                 // a space of Liberation Sans at 10 points
constexpr double kDefaultMargin = 1134 / 20.0;  // 2 cm, every margin not given
const QStringList kCmMargins = {"--margins", "2,2,3,2", "--unit", "cm"};

// Numbered words ("w0001 w0002 ..."), `perParagraph` to a paragraph, each paragraph ended by
// LF: every word can be found again, and in which order.
std::string NumberedWords(int count, int perParagraph) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        char word[16];
        std::snprintf(word, sizeof word, "w%04d", i);
        text += word;
        text += (i % perParagraph == 0 || i == count) ? "\n" : " ";
    }
    return text;
}

bool IsRed(const QColor& colour) {
    return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
}

class ToolEndToEndTest : public ::testing::Test {
  protected:
    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    void Write(const QString& name, const QByteArray& bytes) const {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A red picture of `width` x `height` pixels at 96 dpi.
    void WritePicture(const QString& name, int width, int height) const {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        ASSERT_TRUE(image.save(Path(name), "PNG"));
    }

    ToolResult Run(const QStringList& arguments, const QByteArray& input = {}) const {
        return RunImpagina(arguments, dir_.path(), input);
    }

    // Runs the tool to write out.pdf and reads it back.
    PdfDocument Print(QStringList arguments, const QByteArray& input = {}) const {
        arguments << "-o"
                  << "out.pdf";
        const ToolResult result = Run(arguments, input);
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_EQ("", result.err);
        return PdfDocument(Path("out.pdf"));
    }

    QTemporaryDir dir_;
};

TEST_F(ToolEndToEndTest, EachLayoutOptionReachesThePage) {
    Write("text.txt", QByteArray::fromStdString(NumberedWords(120, 60)));
    struct Row {
        const char* why;
        QStringList arguments;
        std::function<void(const PdfDocument&)> check;
    };
    const std::vector<Row> rows = {
        {"margins in centimetres", kCmMargins,
         [](const PdfDocument& pdf) {
             const auto lines = pdf.Lines(0);
             EXPECT_NEAR(kTop, lines.front().top, kPositionTolerance);
             for (const PdfLine& line : lines) {
                 EXPECT_NEAR(kLeft, line.Left(), kPositionTolerance);
                 EXPECT_LE(line.Right(), kRight + kPositionTolerance);
             }
         }},
        {"one margin in inches, one in millimetres",
         {"--unit", "inches", "--left", "1", "--top", "0.5"},
         [](const PdfDocument& pdf) {
             EXPECT_NEAR(72, pdf.Lines(0).front().Left(), kPositionTolerance);
             EXPECT_NEAR(36, pdf.Lines(0).front().top, kPositionTolerance);
         }},
        {"margins of 0: from the sheet's edge",
         {"--margins", "0,0,0,0"},
         [](const PdfDocument& pdf) {
             EXPECT_NEAR(0, pdf.Lines(0).front().Left(), kPositionTolerance);
             EXPECT_NEAR(0, pdf.Lines(0).front().top, kPositionTolerance);
         }},
        {"right alignment", kCmMargins + QStringList{"--align", "right"},
         [](const PdfDocument& pdf) {
             for (const PdfLine& line : pdf.Lines(0))
                 EXPECT_NEAR(kRight, line.Right(), kPositionTolerance);
         }},
        {"centred lines", kCmMargins + QStringList{"--align", "center"},
         [](const PdfDocument& pdf) {
             for (const PdfLine& line : pdf.Lines(0))
                 EXPECT_NEAR((kLeft + kRight) / 2, (line.Left() + line.Right()) / 2, 0.1);
         }},
        {"justified: every line but a paragraph's last reaches both margins",
         kCmMargins + QStringList{"--align", "justify"},
         [](const PdfDocument& pdf) {
             for (const PdfLine& line : pdf.Lines(0)) {
                 EXPECT_NEAR(kLeft, line.Left(), kPositionTolerance);
                 EXPECT_LE(line.Right(), kRight + kPositionTolerance);
                 if (line.Has("w0060") || line.Has("w0120")) {
                     // A paragraph's last line keeps plain spaces.
                     for (size_t i = 1; i < line.words.size(); ++i)
                         EXPECT_NEAR(kSpace, line.words[i].left - line.words[i - 1].right, 0.05);
                 } else {
                     // The engine widens spaces by whole device units: a justified line ends
                     // within a space's width of the margin.
                     EXPECT_GT(line.Right(), kRight - kSpace);
                 }
             }
         }},
        {"justified with the last line too",
         kCmMargins + QStringList{"--align", "justify", "--justify-last-line"},
         [](const PdfDocument& pdf) {
             for (const PdfLine& line : pdf.Lines(0))
                 EXPECT_GT(line.Right(), kRight - kSpace);
         }},
        {"font, size and style",
         {"--font", "Liberation Serif", "--size", "14", "--bold", "--italic"},
         [](const PdfDocument& pdf) {
             const PdfWord word = pdf.Words(0).front();
             EXPECT_NE(std::string::npos, word.font.find("LiberationSerif-BoldItalic"))
                 << word.font;
             EXPECT_NEAR(14, word.fontSize, 0.01);
         }},
        {"landscape: the long side across",
         {"--landscape"},
         [](const PdfDocument& pdf) {
             EXPECT_NEAR(kPageHeight, pdf.PageSize(0).width(), 1);
             EXPECT_NEAR(kPageWidth, pdf.PageSize(0).height(), 1);
             double right = 0;
             for (const PdfLine& line : pdf.Lines(0))
                 right = std::max(right, line.Right());
             EXPECT_GT(right, kPageWidth) << "lines use the long side";
         }},
        {"colour",
         {"--color", "#FF0000", "--size", "30"},
         [](const PdfDocument& pdf) {
             const QImage page = pdf.Render(0);
             int red = 0, other = 0;
             for (int y = 0; y < page.height(); ++y) {
                 for (int x = 0; x < page.width(); ++x) {
                     const QColor c = page.pixelColor(x, y);
                     if (IsRed(c))
                         ++red;
                     else if (c.red() < 128)
                         ++other;
                 }
             }
             EXPECT_GT(red, 100);
             EXPECT_EQ(0, other) << "no dark pixels: the text is red";
         }},
        {"the job's name is the file's, or --title",
         {"--title", "Quarterly report"},
         [](const PdfDocument& pdf) { EXPECT_EQ("Quarterly report", pdf.Title()); }},
        {"default title", {}, [](const PdfDocument& pdf) { EXPECT_EQ("text.txt", pdf.Title()); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        row.check(Print(row.arguments + QStringList{"text.txt"}));
    }
}

TEST_F(ToolEndToEndTest, SpacingMultipliesTheStepBetweenLines) {
    Write("text.txt", QByteArray::fromStdString(NumberedWords(60, 60)));
    double single = 0;
    for (int spacing : {1, 2, 3}) {
        SCOPED_TRACE(spacing);
        const auto lines =
            Print(kCmMargins + QStringList{"--spacing", QString::number(spacing), "text.txt"})
                .Lines(0);
        ASSERT_GE(lines.size(), 3u);
        const double step = lines[1].top - lines[0].top;
        if (spacing == 1)
            single = step;
        EXPECT_NEAR(spacing * single, step, 0.01);
        EXPECT_NEAR(step, lines[2].top - lines[1].top, 0.01);
    }
}

// --fit counts with the engine's page-capacity query; the print puts exactly those characters on
// the first page. --count-pages runs the same layout without printing.
TEST_F(ToolEndToEndTest, FitAndCountPagesAgreeWithThePrint) {
    const std::string text = NumberedWords(1500, 45);
    Write("long.txt", QByteArray::fromStdString(text));
    WritePicture("picture.png", 200, 300);
    struct Row {
        const char* why;
        QStringList arguments;
    };
    const std::vector<Row> rows = {
        {"defaults", {}},
        {"margins and double spacing", kCmMargins + QStringList{"--spacing", "2"}},
        {"large font, justified", {"--size", "15", "--align", "justify"}},
        {"below a picture", kCmMargins + QStringList{"--picture", "picture.png"}},
        {"beside a picture", kCmMargins + QStringList{"--picture-beside", "picture.png"}},
        {"landscape", {"--landscape", "--size", "11"}},
        {"page by page, with a footer",
         kCmMargins + QStringList{"--footer", "%p", "--picture-beside", "picture.png"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const ToolResult fit = Run(row.arguments + QStringList{"--fit", "long.txt"});
        ASSERT_EQ(0, fit.status) << fit.err;
        const ToolResult count = Run(row.arguments + QStringList{"--count-pages", "long.txt"});
        ASSERT_EQ(0, count.status) << count.err;
        const PdfDocument pdf = Print(row.arguments + QStringList{"long.txt"});

        EXPECT_EQ(std::to_string(pdf.Pages()) + "\n", count.out);
        const size_t fitting = std::stoul(fit.out);
        EXPECT_EQ(std::to_string(fitting) + " of " + std::to_string(text.size()) + "\n", fit.out);
        // The words that end within the fitting characters are those of the first page.
        const std::vector<std::string> fitted = Words(text.substr(0, fitting));
        ASSERT_FALSE(fitted.empty());
        std::vector<std::string> firstPage;
        for (const PdfLine& line : pdf.Lines(0)) {
            for (const PdfWord& word : line.words) {
                if (word.text[0] == 'w')  // not the footer
                    firstPage.push_back(word.text);
            }
        }
        std::sort(firstPage.begin(), firstPage.end());  // beside and below: compare as sets
        std::vector<std::string> expected = fitted;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, firstPage);
    }
}

TEST_F(ToolEndToEndTest, TextBesideAPictureThenBelowItPrintsEveryWordOnce) {
    const std::string text = NumberedWords(700, 30);
    Write("text.txt", QByteArray::fromStdString(text));
    WritePicture("picture.png", 240, 360);  // 2.5 x 3.75 inches at 96 dpi
    const PdfDocument pdf = Print(kCmMargins + QStringList{"--picture-beside", "picture.png",
                                                           "--align", "justify", "text.txt"});
    EXPECT_EQ(Words(text), pdf.Words()) << "every word once, in order";

    // The picture sits at the top right between the margins; the lines beside it end before it
    // and the lines below it use the whole width.
    const double pictureLeft = kRight - 180, pictureBottom = kTop + 270;
    const QImage page = pdf.Render(0);
    EXPECT_TRUE(IsRed(page.pixelColor(int(pictureLeft) + 2, int(kTop) + 2)));
    EXPECT_TRUE(IsRed(page.pixelColor(int(kRight) - 2, int(pictureBottom) - 2)));
    EXPECT_FALSE(IsRed(page.pixelColor(int(pictureLeft) - 2, int(kTop) + 2)));
    int beside = 0, below = 0;
    for (const PdfLine& line : pdf.Lines(0)) {
        if (line.top < pictureBottom) {
            ++beside;
            EXPECT_LT(line.Right(), pictureLeft);
        } else {
            ++below;
            EXPECT_GT(line.Right(), pictureLeft) << "below the picture, full width";
        }
    }
    EXPECT_GE(beside, 270 / 15);  // lines of about 11.5 points reach down the picture
    EXPECT_GT(below, 10);
}

// Headers and footers: the job is printed page by page, each page's text cut where the
// page-capacity query says, the header and footer centred in their margins.
TEST_F(ToolEndToEndTest, HeadersAndFootersFrameEveryPageAndLoseNoWord) {
    const std::string text = NumberedWords(1800, 70);
    Write("long.txt", QByteArray::fromStdString(text));
    const QStringList arguments =
        kCmMargins + QStringList{"--align",        "justify", "--header", "%f (%%)",
                                 "--header-align", "left",    "--footer", "page %p of %P",
                                 "--footer-align", "right",   "long.txt"};
    const ToolResult count = Run(arguments + QStringList{"--count-pages"});
    ASSERT_EQ(0, count.status) << count.err;
    const PdfDocument pdf = Print(arguments);
    ASSERT_GE(pdf.Pages(), 3);
    EXPECT_EQ(std::to_string(pdf.Pages()) + "\n", count.out);

    const double bodyBottom = kPageHeight - kLeft;  // the bottom margin is 2 cm too
    std::vector<std::string> body;
    for (int page = 0; page < pdf.Pages(); ++page) {
        SCOPED_TRACE(page);
        const std::vector<PdfLine> lines = pdf.Lines(page);
        ASSERT_GE(lines.size(), 3u);
        const PdfLine& header = lines.front();
        const PdfLine& footer = lines.back();
        ASSERT_EQ(2u, header.words.size());
        EXPECT_EQ("long.txt", header.words[0].text);
        EXPECT_EQ("(%)", header.words[1].text);
        EXPECT_NEAR(kLeft, header.Left(), kPositionTolerance);
        EXPECT_LT(header.words[0].bottom, kTop);
        ASSERT_EQ(4u, footer.words.size());
        EXPECT_EQ("page", footer.words[0].text);
        EXPECT_EQ(std::to_string(page + 1), footer.words[1].text);
        EXPECT_EQ(std::to_string(pdf.Pages()), footer.words[3].text);
        EXPECT_NEAR(kRight, footer.Right(), kPositionTolerance);
        EXPECT_GT(footer.top, bodyBottom);
        for (size_t i = 1; i + 1 < lines.size(); ++i) {
            EXPECT_GE(lines[i].top, kTop - kPositionTolerance);
            EXPECT_LE(lines[i].words.front().bottom, bodyBottom + 1);
            for (const PdfWord& word : lines[i].words)
                body.push_back(word.text);
        }
        // A paragraph that goes on on the next page is justified to the page's last line.
        const PdfLine& last = lines[lines.size() - 2];
        const int lastWord = std::stoi(last.words.back().text.substr(1));
        if (page + 1 < pdf.Pages() && lastWord % 70 != 0) {
            EXPECT_GT(last.Right(), kRight - kSpace);
        }
    }
    EXPECT_EQ(Words(text), body);
}

// Beside a picture a word longer than the room is split where the query says: the character
// that did not fit begins the text below, so nothing crosses into the picture and nothing is
// printed twice or lost.
TEST_F(ToolEndToEndTest, AWordSplitBesideAPictureContinuesBelowIt) {
    std::string token;
    for (int i = 0; i < 400; ++i)
        token += static_cast<char>('a' + i % 26);
    const std::string text = "short words first\n" + token + " end\n";
    Write("text.txt", QByteArray::fromStdString(text));
    WritePicture("picture.png", 480, 48);  // 5 x 0.5 inches: room for two lines beside it
    const PdfDocument pdf =
        Print(kCmMargins + QStringList{"--picture-beside", "picture.png", "text.txt"});
    std::string printed;
    for (const std::string& word : pdf.Words())
        printed += word;
    std::string expected;
    for (const std::string& word : Words(text))
        expected += word;
    EXPECT_EQ(expected, printed);
    const double pictureLeft = kRight - 360, pictureBottom = kTop + 36;
    const std::vector<PdfLine> lines = pdf.Lines(0);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].top < pictureBottom) {
            EXPECT_LT(lines[i].Right(), pictureLeft) << lines[i].words.front().text;
        } else if (i + 1 < lines.size()) {  // the split word goes on at full width below
            EXPECT_GT(lines[i].Right(), pictureLeft) << lines[i].words.front().text;
        }
    }
}

TEST_F(ToolEndToEndTest, APictureAboveTheTextIsPlacedByTheAlignment) {
    Write("text.txt", "one two three\n");
    WritePicture("picture.png", 96, 48);  // 1 x 0.5 inches
    const PdfDocument pdf = Print(
        kCmMargins + QStringList{"--picture", "picture.png", "--align", "center", "text.txt"});
    const QImage page = pdf.Render(0);
    EXPECT_TRUE(IsRed(page.pixelColor(int(kPageWidth / 2), int(kTop) + 2)));
    EXPECT_FALSE(IsRed(page.pixelColor(int(kLeft) + 2, int(kTop) + 2)));
    EXPECT_NEAR(kTop + 36, pdf.Lines(0).front().top, kPositionTolerance);
}

TEST_F(ToolEndToEndTest, FormFeedsAndFilesStartPages) {
    Write("a.txt", "alpha\n\fbeta\r\n\f\n\fgamma\n\f\n");
    Write("b.txt", "delta\n");
    const PdfDocument pdf = Print({"a.txt", "b.txt"});
    ASSERT_EQ(5, pdf.Pages());
    const std::vector<std::vector<std::string>> pages = {
        {"alpha"}, {"beta"}, {}, {"gamma"}, {"delta"}};
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(page);
        std::vector<std::string> words;
        for (const PdfWord& word : pdf.Words(page))
            words.push_back(word.text);
        EXPECT_EQ(pages[static_cast<size_t>(page)], words);
    }
    // The line end right after a form feed belongs to it: the page's text starts at the top
    // margin, 2 cm when none is given.
    EXPECT_NEAR(kDefaultMargin, pdf.Words(1).front().top, kPositionTolerance);
}

TEST_F(ToolEndToEndTest, ReadsStandardInputAndEitherEncoding) {
    struct Row {
        const char* why;
        QStringList arguments;
        QByteArray input;
        std::vector<std::string> words;
    };
    const std::vector<Row> rows = {
        {"no file: standard input", {}, "from the pipe\n", {"from", "the", "pipe"}},
        {"- is standard input", {"-"}, "dash\n", {"dash"}},
        {"UTF-8",
         {},
         "citt\xC3\xA0 \xE2\x82\xAC"
         "5\n",
         {"citt\xC3\xA0",
          "\xE2\x82\xAC"
          "5"}},
        {"not UTF-8: Windows-1252, nothing lost",
         {},
         "caf\xE9 na\xEFve \x80"
         "5 \x93quoted\x94\r\n",
         {"caf\xC3\xA9", "na\xC3\xAFve",
          "\xE2\x82\xAC"
          "5",
          "\xE2\x80\x9Cquoted\xE2\x80\x9D"}},
        {"CR LF and LF both end paragraphs", {}, "one\r\ntwo\nthree", {"one", "two", "three"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const PdfDocument pdf = Print(row.arguments, row.input);
        EXPECT_EQ(row.words, pdf.Words());
        if (row.why == rows.back().why) {
            EXPECT_EQ(3u, pdf.Lines(0).size());
        }
    }
    // An empty input prints one empty page.
    EXPECT_EQ(1, Print({}, "").Pages());
}

TEST_F(ToolEndToEndTest, EveryErrorIsOneLineWithItsStatusAndLeavesNoFile) {
    Write("text.txt", "some text\n");
    Write("picture.txt", "not a picture\n");
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
    const QString absent = QDir(dir_.path()).filePath("nowhere");
    struct Row {
        const char* why;
        QStringList arguments;
        int status;
        std::string message;  // the whole of standard error, or its start when it ends in "..."
    };
    const std::vector<Row> rows = {
        {"missing file",
         {"missing.txt"},
         1,
         "impagina: cannot read 'missing.txt': No such file or directory\n"},
        {"a folder", {"folder"}, 1, "impagina: 'folder' is a folder, not a text file\n"},
        {"invalid number",
         {"--left", "1,5", "text.txt"},
         2,
         "impagina: --left: '1,5' is not a margin (a number, 0 or more)\n"},
        {"invalid unit",
         {"--unit", "furlongs", "text.txt"},
         2,
         "impagina: --unit: 'furlongs' is not a unit (twips|points|characters|inches|mm|cm)\n"},
        {"unknown option",
         {"--heading", "x", "text.txt"},
         2,
         "impagina: unknown option --heading (see --help)\n"},
        {"a line feed in a value, quoted as an escape",
         {"--align", "a\nb", "text.txt"},
         2,
         "impagina: --align: 'a\\nb' is not an alignment (left|right|center|justify)\n"},
        {"margins that overflow their unit",
         {"--left", "4000000", "--unit", "cm", "text.txt"},
         1,
         "impagina: --margins: a margin is too large for its unit\n"},
        {"no room across",
         {"--margins", "11,11,0,0", "--unit", "cm", "text.txt"},
         1,
         "impagina: the margins leave no room for a single line of text on the page (see "
         "--margins and --unit)\n"},
        {"no room down",
         {"--top", "15", "--bottom", "14.5", "--unit", "cm", "text.txt"},
         1,
         "impagina: the margins leave no room for a single line of text on the page (see "
         "--margins and --unit)\n"},
        {"a picture that is not there",
         {"--picture", "none.png", "text.txt"},
         1,
         "impagina: --picture 'none.png': ..."},
        {"a picture that is no picture",
         {"--picture-beside", "picture.txt", "text.txt"},
         1,
         "impagina: --picture-beside 'picture.txt': ..."},
        {"preview and output",
         {"--preview", "text.txt"},
         2,
         "impagina: --preview and --output cannot be used together\n"},
        {"a header without room",
         {"--top", "0", "--header", "%p", "text.txt"},
         1,
         "impagina: --header: the top margin is lower than one line\n"},
        {"a footer without room",
         {"--top", "1", "--bottom", "0", "--footer", "%p", "--unit", "cm", "text.txt"},
         1,
         "impagina: --footer: the bottom margin is lower than one line\n"},
        {"justify is no header alignment",
         {"--header-align", "justify", "text.txt"},
         2,
         "impagina: --header-align: 'justify' is not an alignment (left|right|center)\n"},
    };
    const std::vector<Row> outputRows = {
        {"unknown printer",
         {"-P", "Nowhere", "text.txt"},
         1,
         "impagina: unknown printer 'Nowhere' (see --list-printers)\n"},
        {"output into a folder that is not there",
         {"-o", absent + "/out.pdf", "text.txt"},
         1,
         "impagina: --output '" + (absent + "/out.pdf").toStdString() + "': the folder " +
             absent.toStdString() + " does not exist\n"},
        {"output onto a folder",
         {"-o", "folder", "text.txt"},
         1,
         "impagina: --output 'folder' is a folder, not a file\n"},
    };
    Write("out.pdf", "the previous output");
    const QStringList before = QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden);
    auto check = [&](const Row& row, const QStringList& arguments) {
        SCOPED_TRACE(row.why);
        const ToolResult result = Run(arguments);
        EXPECT_EQ(row.status, result.status);
        if (row.message.size() > 3 && row.message.substr(row.message.size() - 3) == "...") {
            const std::string start = row.message.substr(0, row.message.size() - 3);
            EXPECT_EQ(start, result.err.substr(0, start.size()));
            EXPECT_EQ(1, std::count(result.err.begin(), result.err.end(), '\n')) << result.err;
        } else {
            EXPECT_EQ(row.message, result.err);
        }
        EXPECT_EQ("", result.out);
        EXPECT_EQ(before, QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden))
            << "nothing is left behind";
        QFile previous(Path("out.pdf"));
        ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
        EXPECT_EQ("the previous output", previous.readAll().toStdString());
    };
    for (const Row& row : rows)
        check(row, row.arguments + QStringList{"-o", "out.pdf"});
    for (const Row& row : outputRows)
        check(row, row.arguments);
}

// On a terminal (script(1) gives the tool one) a long job shows its progress on standard error,
// --quiet silences it, and Ctrl-C stops the job without leaving a file.
TEST_F(ToolEndToEndTest, ProgressOnATerminalAndCtrlCLeavesNothing) {
    // Long enough (some 2,000 pages) that the job cannot end between its first progress line
    // and the Ctrl-C, however fast the machine.
    Write("long.txt", QByteArray::fromStdString(NumberedWords(2000000, 80)));
    auto start = [&](QProcess& process, const QString& options) {
        process.setWorkingDirectory(dir_.path());
        process.start(
            "script",
            // exec: the tool itself is the terminal's foreground job, whatever shell script(1)
            // starts; a shell left waiting would take the Ctrl-C too and answer for the tool.
            {"-qec",
             "exec " + QStringLiteral(IMPAGINATORE_TOOL) + " " + options + " long.txt -o out.pdf",
             "/dev/null"});
        return process.waitForStarted(10000);
    };
    {
        QProcess process;
        ASSERT_TRUE(start(process, "--quiet"));
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(0, process.exitCode());
        EXPECT_EQ("", process.readAll().toStdString()) << "quiet";
        ASSERT_TRUE(QFile::remove(Path("out.pdf")));
    }
    QProcess process;
    ASSERT_TRUE(start(process, ""));
    QByteArray output;
    while (!output.contains("impagina: page ") && process.waitForReadyRead(30000))
        output += process.readAll();
    ASSERT_TRUE(output.contains("impagina: page 1 of ")) << output.toStdString();
    process.write("\x03");  // Ctrl-C on the terminal: SIGINT to the tool
    ASSERT_TRUE(process.waitForFinished(60000));
    output += process.readAll();
    EXPECT_EQ(130, process.exitCode()) << output.toStdString();  // 128 + SIGINT
    EXPECT_TRUE(output.contains("impagina: interrupted; nothing was printed"))
        << output.toStdString();
    EXPECT_EQ(QStringList{"long.txt"}, QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden));
}

// The first and last rows of `image` that hold ink (any pixel darker than mid grey).
std::pair<int, int> InkRows(const QImage& image) {
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

// The preview lays the job out as the printer does: the same pages, the lines at the same
// places (compared with the PDF rendered at the screen's 96 dots per inch).
TEST_F(ToolEndToEndTest, PreviewShowsThePagesAsTheyPrint) {
    Write("text.txt", QByteArray::fromStdString(NumberedWords(900, 50) + "\fafter\n"));
    const QStringList arguments =
        kCmMargins + QStringList{"--align", "justify", "--footer", "%p / %P", "text.txt"};
    ASSERT_TRUE(QDir(dir_.path()).mkdir("snapshots"));
    const ToolResult preview = RunImpagina(
        arguments + QStringList{"--preview"}, dir_.path(), {},
        {"QT_QPA_PLATFORM=offscreen", "IMPAGINATORE_PREVIEW_SNAPSHOT=" + Path("snapshots")});
    ASSERT_EQ(0, preview.status) << preview.err;
    const PdfDocument pdf = Print(arguments);
    ASSERT_GE(pdf.Pages(), 3);
    const QStringList pages = QDir(Path("snapshots")).entryList({"page-*.png"}, QDir::Files);
    ASSERT_EQ(pdf.Pages(), pages.size());
    for (int page = 0; page < pdf.Pages(); ++page) {
        SCOPED_TRACE(page);
        const QImage shown(Path("snapshots/page-%1.png").arg(page + 1));
        const QImage paper = pdf.Render(page, 96);
        EXPECT_NEAR(paper.width(), shown.width(), 1);
        const auto [shownFirst, shownLast] = InkRows(shown);
        const auto [paperFirst, paperLast] = InkRows(paper);
        EXPECT_NEAR(paperFirst, shownFirst, 2);
        EXPECT_NEAR(paperLast, shownLast, 2);
    }

    // The window waits for its user; an interrupt still ends the program.
    {
        QProcess shown;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert("QT_QPA_PLATFORM", "offscreen");
        shown.setProcessEnvironment(variables);
        shown.setWorkingDirectory(dir_.path());
        shown.start(QStringLiteral(IMPAGINATORE_TOOL), {"--preview", "text.txt"});
        ASSERT_TRUE(shown.waitForStarted(10000));
        EXPECT_FALSE(shown.waitForFinished(1500)) << "the window stays until it is closed";
        shown.terminate();
        EXPECT_TRUE(shown.waitForFinished(10000)) << "SIGTERM ends the preview";
        if (shown.state() != QProcess::NotRunning) {
            shown.kill();
            shown.waitForFinished();
        }
    }

    // Without a display there is nothing to show the preview on.
    const ToolResult headless = RunImpagina({"--preview", "text.txt"}, dir_.path(), {},
                                            {"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(1, headless.status);
    EXPECT_EQ("impagina: --preview: there is no display to show it on (DISPLAY is not set)\n",
              headless.err);
}

TEST_F(ToolEndToEndTest, HelpVersionAndPrinters) {
    const ToolResult help = Run({"--help"});
    EXPECT_EQ(0, help.status);
    for (const char* option :
         {"--printer",     "--output",  "--list-printers",  "--margins",
          "--left",        "--unit",    "--align",          "--justify-last-line",
          "--spacing",     "--font",    "--size",           "--bold",
          "--italic",      "--color",   "--copies",         "--landscape",
          "--title",       "--picture", "--picture-beside", "--fit",
          "--count-pages", "--quiet",   "--version",        "impagina README.md -o readme.pdf",
          "--tab-size"}) {
        EXPECT_NE(std::string::npos, help.out.find(option)) << option;
    }
    const ToolResult version = Run({"--version"});
    EXPECT_EQ(0, version.status);
    EXPECT_EQ(std::string("impagina ") + IMPAGINATORE_VERSION + "\n", version.out);

    // Without a CUPS server the built-in PDF printer is the only one, and the default.
    const ToolResult printers = Run({"--list-printers"});
    EXPECT_EQ(0, printers.status) << printers.err;
    EXPECT_EQ("Impaginatore PDF (default)\n", printers.out);
    // It is the current printer: without -o the job becomes a file in IMPAGINATORE_PDF_DIR.
    const ToolResult printed = Run({"-t", "Default job"}, "to the default printer\n");
    EXPECT_EQ(0, printed.status) << printed.err;
    EXPECT_EQ(1, QDir(dir_.path()).entryList({"Default job *.pdf"}).size());
}

// The README's own example: the project's README.md, Markdown with tables and code, prints whole,
// every character but the blanks back in order.
TEST_F(ToolEndToEndTest, TheReadmePrintsEveryCharacter) {
    QFile readme(QStringLiteral(IMPAGINATORE_README));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const std::string text = readme.readAll().toStdString();
    const ToolResult result = Run({QStringLiteral(IMPAGINATORE_README), "-o", "readme.pdf"});
    ASSERT_EQ(0, result.status) << result.err;
    std::string expected, printed;
    for (const std::string& word : Words(text))
        expected += word;
    for (const std::string& word : PdfDocument(Path("readme.pdf")).Words())
        printed += word;
    EXPECT_EQ(expected, printed);
}

}  // namespace
}  // namespace impaginatore::testing
