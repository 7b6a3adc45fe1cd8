// A fixed corpus of texts and settings, printed and counted, compared with a committed record of
// what the engine did: every surface call of each print (lines, positions, page breaks, fonts),
// the number of measurements it asked, and the page-capacity answer from every start position
// for several rooms and line spacings. The texts and widths reach every branch of the line
// breaker: the space search, the split inside a word, a character wider than the line, a rest
// exactly as wide as the line, runs of spaces, lone CR and LF, CR LF, and the empty text.
//
// The record is tests/engine/LineBreakCorpus.txt. After a deliberate change of layout, write it
// anew with
//     IMPAGINATORE_WRITE_CORPUS=1 ./build/dev/tests/engine_tests --gtest_filter='LineBreakCorpus.*'
// and review the difference before committing it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Impaginatore.h"
#include "tests/support/FakeHost.h"

namespace impaginatore {
namespace {

using testing::FakeHost;
using testing::FakeObject;
using testing::FakePrinter;
using testing::RecordingSurface;
using testing::Utf8;

constexpr float kLineHeight = 240;

// Widths chosen so that whole pieces of the texts below are exactly as wide as some lines:
// "abcde" is 500, "ab cd" 450, "abcd " 450.
void SetWidths(RecordingSurface& surface) {
    surface.SetCharWidth(100);
    surface.SetCharWidth(U' ', 50);
    surface.SetCharWidth(U'i', 40);
    surface.SetCharWidth(U'm', 150);
    surface.SetCharWidth(U'W', 700);  // wider than the narrower lines
    surface.SetCharWidth(U'\r', 30);
    surface.SetCharWidth(U'\n', 30);
    surface.SetLineHeight(kLineHeight);
}

// Control characters and the backslash written out, so that every record is one line.
std::string Escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

const std::vector<std::u32string>& BreakerTexts() {
    static const std::vector<std::u32string> texts = {
        U"",
        U"alpha beta gamma\r\ndelta",
        U"abcdefghijklmnopqrstuvwxy",
        U"abcdefghijkl mn",
        U"abcde",
        U"ab cd",
        U"abcd efghi",
        U"abcd ",
        U"abcd  ",
        U"abcd  efgh   ijkl    mnop",
        U" abcdefgh",
        U"  abcdefgh ij",
        U"trailing space ",
        U"W",
        U"aW b",
        U"W bc",
        U"xx\r\nW\r\nyy",
        U"a\rb\nc\r\nd\n\re",
        U"ab\r\r\n\ncd",
        U"\r\n",
        U"\r\n\r\n",
        U"end\r\n",
        U"end\r\n\r\n",
        U"ab \r\ncd",
        U"abcd \r\nef",
        U"i i i i i i i i i i i i i i i i",
        U"mmmm mmm mm m",
        U"citt\u00e0 \u00e8 pi\u00f9 gi\u00f9",
        U"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron",
    };
    return texts;
}

const std::vector<float> kLineWidths = {450, 500, 650, 1000, 2000};

class Corpus {
  public:
    void Heading(const std::string& heading) { out_ << "\n# " << heading << "\n"; }

    // Prints `text` with PrintText on the host's printer, sized `width` by `height`, and records
    // the printer's log.
    void Print(Impaginatore& engine, FakeHost& host, const std::u32string& text, float width,
               float height) {
        FakePrinter& printer = host.CurrentPrinter();
        printer.SetScaleSize(width, height);
        SetWidths(printer);
        printer.ClearLog();
        out_ << "print \"" << Escaped(Utf8(text)) << "\"\n";
        try {
            out_ << "  -> " << (engine.PrintText(text) ? "true" : "false") << "\n";
        } catch (const HostError& error) {
            out_ << "  -> error " << error.Number() << "\n";
        }
        for (const std::string& entry : printer.Log())
            out_ << "  " << Escaped(entry) << "\n";
        out_ << "  measured " << printer.TextWidthCalls() << " widths, "
             << printer.TextHeightCalls() << " heights\n";
    }

    // The count on a fresh object `width` by `room`, margins 0, from every start position
    // (0 and one past the end included): "start:answer" with T or F and LastChar.
    void Counts(const std::u32string& text, float width, float room, int32_t interlinea) {
        out_ << "count \"" << Escaped(Utf8(text)) << "\" width " << width << " room " << room
             << " spacing " << interlinea << ":";
        int measured = 0;
        for (int32_t start = 0; start <= static_cast<int32_t>(text.size()) + 1; ++start) {
            FakeHost host;
            Impaginatore engine(host);
            engine.Interlinea = interlinea;
            auto object = std::make_shared<FakeObject>(width, room);
            SetWidths(*object);
            Answer(start, [&](int32_t& lastChar) {
                return engine.GetNextPageForObject(text, start, lastChar, object);
            });
            measured += object->TextWidthCalls();
        }
        out_ << " (" << measured << " widths)\n";
    }

    // The count on the host's printer with no document open, from every start position.
    void PrinterCounts(Impaginatore& engine, FakeHost& host, const std::u32string& text,
                       float width, float height) {
        FakePrinter& printer = host.CurrentPrinter();
        printer.SetScaleSize(width, height);
        SetWidths(printer);
        out_ << "count on the printer \"" << Escaped(Utf8(text)) << "\":";
        for (int32_t start = 1; start <= static_cast<int32_t>(text.size()) + 1; ++start) {
            Answer(start, [&](int32_t& lastChar) {
                return engine.GetNextPage(text, start, lastChar, true);
            });
        }
        out_ << "\n";
    }

    std::string Text() const { return out_.str(); }

  private:
    // " start:" and the answer of `count`: T or F and LastChar, or E and the error's number.
    template <typename Count>
    void Answer(int32_t start, const Count& count) {
        out_ << " " << start << ":";
        int32_t lastChar = -99;
        try {
            const bool counted = count(lastChar);
            out_ << (counted ? "T" : "F") << lastChar;
        } catch (const HostError& error) {
            out_ << "E" << error.Number();
        }
    }

    std::ostringstream out_;
};

std::string RecordCorpus() {
    Corpus corpus;

    // Every breaker text at every width: printed left aligned on a page of four lines, and
    // counted with rooms of less than a line, one, two and four lines, and far more.
    for (const float width : kLineWidths) {
        std::ostringstream heading;
        heading << "line width " << width << ", left, single spacing, no margins, page 1000 high";
        corpus.Heading(heading.str());
        for (const std::u32string& text : BreakerTexts()) {
            FakeHost host;
            Impaginatore engine(host);
            corpus.Print(engine, host, text, width, 1000);
        }
        for (const std::u32string& text : BreakerTexts()) {
            for (const float room : {239.0F, 240.0F, 480.0F, 960.0F, 100000.0F})
                corpus.Counts(text, width, room, 1);
            corpus.Counts(text, width, 720, 2);
            corpus.Counts(text, width, 480, 0);
            corpus.Counts(text, width, 480, -1);
        }
    }

    // Every alignment (and a code that is none), every spacing, justified last lines or not,
    // with margins in twips.
    const std::vector<std::u32string> aligned = {
        U"alpha beta gamma\r\ndelta",
        U" lead  double  spaces ",
        U"abcd efghi",
        U"abcdefghijklmnop",
        U"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron",
    };
    for (const int32_t align : {0, 1, 2, 3, 5}) {
        for (const int32_t spacing : {1, 2, 3, 0}) {
            for (const bool keepLastLine : {true, false}) {
                std::ostringstream heading;
                heading << "align " << align << ", spacing " << spacing
                        << (keepLastLine ? ", last lines as they are" : ", last lines justified")
                        << ", margins 300 200 100 150 twips, sheet 1500 by 1700";
                corpus.Heading(heading.str());
                for (const std::u32string& text : aligned) {
                    FakeHost host;
                    Impaginatore engine(host);
                    engine.Align = align;
                    engine.Interlinea = spacing;
                    engine.DoNotGiustifyLastLine = keepLastLine;
                    engine.LeftMargin = 300;
                    engine.RightMargin = 200;
                    engine.TopMargin = 100;
                    engine.DownMargin = 150;
                    corpus.Print(engine, host, text, 1500, 1700);
                }
            }
        }
    }

    // Every margin unit (and a code that is none), with margins that are not whole in most.
    const std::u32string unitText =
        U"alpha beta gamma delta epsilon\r\nzeta eta theta iota kappa lambda mu nu xi omicron "
        U"pi rho sigma tau";
    for (const int32_t unit : {1, 2, 3, 4, 5, 6, 7}) {
        for (const int32_t align : {0, 3}) {
            std::ostringstream heading;
            heading << "unit " << unit << ", align " << align
                    << ", margins 1.5 0.5 1 0.25, sheet 6000 by 5000";
            corpus.Heading(heading.str());
            FakeHost host;
            Impaginatore engine(host);
            engine.ScalaMargini = unit;
            engine.Align = align;
            engine.LeftMargin = 1.5F;
            engine.RightMargin = 0.5F;
            engine.TopMargin = 1;
            engine.DownMargin = 0.25F;
            corpus.Print(engine, host, unitText, 6000, 5000);
            corpus.PrinterCounts(engine, host, unitText, 6000, 5000);
        }
    }
    return corpus.Text();
}

// The first line where two records differ, with its number, for a readable failure.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream a(expected), b(actual);
    std::string left, right;
    for (int line = 1;; ++line) {
        const bool moreLeft = static_cast<bool>(std::getline(a, left));
        const bool moreRight = static_cast<bool>(std::getline(b, right));
        if (!moreLeft && !moreRight)
            return "no line differs";
        if (!moreLeft || !moreRight || left != right) {
            return "line " + std::to_string(line) + "\n  recorded: " + (moreLeft ? left : "(end)") +
                   "\n  now:      " + (moreRight ? right : "(end)");
        }
    }
}

TEST(LineBreakCorpus, PrintsAndCountsAsRecorded) {
    const std::string path = IMPAGINATORE_ENGINE_TEST_DIR "/LineBreakCorpus.txt";
    const std::string actual = RecordCorpus();
    if (std::getenv("IMPAGINATORE_WRITE_CORPUS") != nullptr) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << actual;
        ASSERT_TRUE(out.good()) << "could not write " << path;
        GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "no record at " << path;
    std::ostringstream recorded;
    recorded << in.rdbuf();
    EXPECT_TRUE(recorded.str() == actual) << FirstDifference(recorded.str(), actual);
}

}  // namespace
}  // namespace impaginatore
