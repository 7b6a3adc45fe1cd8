// A paragraph longer than the layout driver holds at once is printed a few pages of lines at a
// time: the lines must be those the engine makes of the whole paragraph, on the same pages at
// the same places, whatever the paragraph holds, and the views the engine is given must stay a
// few pages long however long the paragraph is.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cli/core/Layout.h"
#include "cli/core/PieceDecoding.h"
#include "cli/core/WholeDecoding.h"
#include "engine/Impaginatore.h"

namespace impaginatore::cli {
namespace {

// Margins of 953 twips left and right leave lines of exactly 10,000 twips: 100 characters of
// the default width.
constexpr float kSheetWidth = 11906, kSheetHeight = 16838;
constexpr float kSideMargin = 953, kLineWidth = kSheetWidth - 2 * kSideMargin;
constexpr int64_t kCharWidth = 100;
constexpr char kWide = '#';  // wider than a line
constexpr int64_t kWideWidth = 20000;

struct Line {
    int page;
    float x, y;
    std::u32string text;
};

// A lean printer: characters of whole widths, the views of an announced paragraph measured
// from running sums (so that long paragraphs cost little), and the lines printed with their
// page and place. Keeps the length of the longest text announced.
class SummingPrinter final : public Surface {
  public:
    const std::vector<Line>& Lines() const { return lines_; }
    size_t LongestHint() const { return longestHint_; }

    void BeginMeasuring(std::u32string_view text) override {
        hinting_ = true;
        hinted_ = text;
        sums_.assign(1, 0);
        for (char32_t c : text)
            sums_.push_back(sums_.back() + WidthOf(c));
        longestHint_ = std::max(longestHint_, text.size());
    }
    void EndMeasuring() noexcept override { hinting_ = false; }
    float TextWidth(std::u32string_view text) override {
        if (hinting_ && !text.empty() && text.data() >= hinted_.data() &&
            text.data() + text.size() <= hinted_.data() + hinted_.size()) {
            const auto first = static_cast<size_t>(text.data() - hinted_.data());
            return static_cast<float>(sums_[first + text.size()] - sums_[first]);
        }
        int64_t width = 0;
        for (char32_t c : text)
            width += WidthOf(c);
        return static_cast<float>(width);
    }
    float TextHeight(std::u32string_view) override { return 240; }
    void Print(std::u32string_view text) override {
        lines_.push_back({page_, x_, y_, std::u32string(text)});
        y_ += 240;
        x_ = 0;
    }
    void NewPage() override {
        ++page_;
        x_ = y_ = 0;
    }
    void EndDoc() override {}

    float CurrentX() const override { return x_; }
    void SetCurrentX(float x) override { x_ = x; }
    float CurrentY() const override { return y_; }
    void SetCurrentY(float y) override { y_ = y; }
    float ScaleWidth() const override { return kSheetWidth; }
    float ScaleHeight() const override { return kSheetHeight; }
    int ScaleMode() const override { return 1; }
    void PaintPicture(const Picture&, float, float) override {}
    std::shared_ptr<StdFont> Font() const override { return font_; }
    void SetFont(std::shared_ptr<StdFont> font) override { font_ = std::move(font); }
    int32_t ForeColor() const override { return 0; }
    void SetForeColor(int32_t) override {}
    int16_t Orientation() const override { return 1; }
    void SetOrientation(int16_t) override {}
    int16_t Copies() const override { return 1; }
    void SetCopies(int16_t) override {}
    std::string DeviceName() const override { return "Summing Printer"; }

  protected:
    double PixelsPerInch() const override { return 1440; }

  private:
    static int64_t WidthOf(char32_t c) { return c == char32_t{kWide} ? kWideWidth : kCharWidth; }

    std::shared_ptr<StdFont> font_ = std::make_shared<StdFont>();
    bool hinting_ = false;
    std::u32string_view hinted_;
    std::vector<int64_t> sums_;
    size_t longestHint_ = 0;
    std::vector<Line> lines_;
    int page_ = 1;
    float x_ = 0, y_ = 0;
};

class SummingHost final : public Host {
  public:
    std::shared_ptr<Surface> Printer() override { return printer_; }
    void SetPrinter(std::shared_ptr<Surface>) override {}
    std::vector<std::shared_ptr<Surface>> Printers() override { return {printer_}; }
    std::shared_ptr<StdFont> NewStdFont() override { return std::make_shared<StdFont>(); }
    SummingPrinter& Lean() const { return *printer_; }

  private:
    std::shared_ptr<SummingPrinter> printer_ = std::make_shared<SummingPrinter>();
};

// Words of one to twelve letters, now and then two spaces, `count` words in one paragraph.
std::string Words(std::mt19937& random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text.append(1 + random() % 12, static_cast<char>('a' + random() % 26));
        text += random() % 40 == 0 ? "  " : " ";
    }
    return text;
}

// Lines as the wrap makes them on this printer: 99 characters, or exactly as wide as the line
// (100) one in `exactOneIn`, each of words of four letters (and one of five).
std::string LinesOfWords(int lines, int exactOneIn) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        for (int word = 0; word < 20; ++word)
            text += word == 19 && i % exactOneIn == 0 ? "abcde " : "abcd ";
    }
    return text;
}

// Words with a character wider than the line now and then, alone or inside a word.
std::string WithWideCharacters(std::mt19937& random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text.append(1 + random() % 9, 'w');
        if (i % 300 == 17)
            text += std::string(" ") + kWide;
        if (i % 300 == 170)
            text += std::string("ab") + kWide + "cd";
        text += ' ';
    }
    return text;
}

struct Settings {
    const char* why;
    int32_t align;
    bool justifyLastLine;
    int32_t spacing;
};

// `rightMargin` 50 twips narrower than the left makes lines of 10,050 twips, which no line
// of these characters fills exactly.
void Apply(const Settings& settings, Impaginatore& engine, float rightMargin = kSideMargin) {
    engine.LeftMargin = kSideMargin;
    engine.RightMargin = rightMargin;
    engine.TopMargin = engine.DownMargin = 567;
    engine.Align = settings.align;
    engine.DoNotGiustifyLastLine = !settings.justifyLastLine;
    engine.Interlinea = settings.spacing;
}

// Each page's text of `bytes` printed whole, in one call.
std::vector<Line> PrintedWhole(const std::string& bytes, const Settings& settings,
                               float rightMargin = kSideMargin) {
    SummingHost host;
    Impaginatore engine(host);
    Apply(settings, engine, rightMargin);
    engine.DocumentStart();
    const InputText input = DecodeInput(bytes);
    bool first = true;
    for (std::u32string_view page : SplitPages(input.text)) {
        if (!first)
            engine.DocumentNewPage();
        first = false;
        engine.DocumentPrintText(page, true);
    }
    engine.DocumentEnd();
    return host.Lean().Lines();
}

struct Driven {
    std::vector<Line> lines;
    size_t longestHint = 0;
};

// Printed by the layout driver, which holds paragraphs of at most `longParagraph` characters.
Driven PrintedByTheDriver(const std::string& bytes, const Settings& settings, size_t longParagraph,
                          const std::u32string& header = {}, float rightMargin = kSideMargin) {
    SummingHost host;
    Impaginatore engine(host);
    Apply(settings, engine, rightMargin);
    Job job;
    job.files.push_back({"long.txt", EncodedInput(bytes)});
    job.header = header;
    engine.DocumentStart();
    LayoutDriver(engine, *host.Printer(), longParagraph).Print(job);
    engine.DocumentEnd();
    Driven driven{{}, host.Lean().LongestHint()};
    for (const Line& line : host.Lean().Lines()) {
        if (header.empty() || line.text != header)
            driven.lines.push_back(line);
    }
    return driven;
}

void ExpectSameLines(const std::vector<Line>& expected, const std::vector<Line>& printed) {
    ASSERT_EQ(expected.size(), printed.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        ASSERT_EQ(expected[i].page, printed[i].page);
        ASSERT_EQ(expected[i].x, printed[i].x);
        ASSERT_EQ(expected[i].y, printed[i].y);
        ASSERT_TRUE(expected[i].text == printed[i].text);
    }
}

const Settings kSettings[] = {
    {"left", 0, false, 1},
    {"justified, the last line left as it is", 3, false, 1},
    {"justified to the last line", 3, true, 1},
    {"centred, double spacing", 2, false, 2},
};

struct Text {
    const char* why;
    std::string bytes;
    bool bounded;  // the driver's views stay a few pages long
};

std::vector<Text> Texts() {
    std::mt19937 random(41);
    const std::string words = Words(random, 50000);
    return {
        {"words of every length, one paragraph of some 340,000 characters", words, true},
        {"the paragraph between short ones, a form feed, then it again",
         "a short one\n" + words + "\nand after\f\n" + words.substr(0, 90000), true},
        {"no space at all: every line a piece of one word", std::string(200000, 'x'), true},
        {"now and then a line exactly as wide as the room: those that end a page are taken with "
         "the next page's",
         LinesOfWords(3000, 7), true},
        {"every line exactly as wide as the room: printed whole at the end", LinesOfWords(600, 1),
         false},
        {"characters wider than the line, alone and inside words",
         WithWideCharacters(random, 40000), true},
    };
}

TEST(LongParagraphTest, PrintsTheLinesOfTheWholeParagraph) {
    constexpr size_t kLongParagraph = 20000;
    for (const Text& text : Texts()) {
        SCOPED_TRACE(text.why);
        for (const Settings& settings : kSettings) {
            SCOPED_TRACE(settings.why);
            const std::vector<Line> expected = PrintedWhole(text.bytes, settings);
            const Driven driven = PrintedByTheDriver(text.bytes, settings, kLongParagraph);
            ASSERT_GT(expected.back().page, 5);
            ExpectSameLines(expected, driven.lines);
            // A page holds some 6,500 characters: the views are a few pages, not the paragraph.
            if (text.bounded) {
                EXPECT_LT(driven.longestHint, 40000U);
            }
        }
    }
}

TEST(LongParagraphTest, PagesCutForHeadersFromViewsOfTheParagraph) {
    // With a header each page is cut where the page-capacity query says, asked on a view that
    // ends inside the paragraph; without one the engine breaks the whole paragraph itself.
    // Lines here are never exactly as wide as the room: a page cut after such a line would
    // print it as the end of a text, where it breaks again.
    constexpr float kNarrowerRight = kSideMargin - 50;
    std::mt19937 random(42);
    const std::vector<std::string> texts = {Words(random, 50000), std::string(200000, 'x')};
    for (const std::string& bytes : texts) {
        for (const Settings& settings : kSettings) {
            SCOPED_TRACE(settings.why);
            const std::vector<Line> expected = PrintedWhole(bytes, settings, kNarrowerRight);
            const Driven driven =
                PrintedByTheDriver(bytes, settings, 20000, U"HEADER", kNarrowerRight);
            ASSERT_GT(expected.back().page, 5);
            ExpectSameLines(expected, driven.lines);
            EXPECT_LT(driven.longestHint, 300000U) << "the query's views are bounded";
        }
    }
}

TEST(LongParagraphTest, FitOnTheFirstPageOfALongParagraphIsTheWholeTextsAnswer) {
    std::mt19937 random(43);
    const std::string bytes = Words(random, 60000);
    const InputText input = DecodeInput(bytes);
    const Settings settings{"justified", 3, false, 1};
    SummingHost wholeHost;
    Impaginatore whole(wholeHost);
    Apply(settings, whole);
    whole.DocumentStart();
    int32_t lastChar = 0;
    ASSERT_TRUE(whole.GetNextPage(input.text, 1, lastChar, true));
    whole.DocumentEnd();
    ASSERT_GT(lastChar, 5000);

    SummingHost host;
    Impaginatore engine(host);
    Apply(settings, engine);
    Job job;
    job.files.push_back({"long.txt", EncodedInput(bytes)});
    engine.DocumentStart();
    EXPECT_EQ(static_cast<size_t>(lastChar),
              LayoutDriver(engine, *host.Printer(), 20000).FitOnFirstPage(job));
    engine.DocumentEnd();
    EXPECT_LT(host.Lean().LongestHint(), 300000U);
}

}  // namespace
}  // namespace impaginatore::cli
