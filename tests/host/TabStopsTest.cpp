// Tab stops on the host's surfaces: a tab advances to the next multiple of the tab size times a
// space's width from the start of the printed string, on the PDF printer and on the picture box
// alike; what TextWidth reports is what Print covers, and the engine's wrap of a paragraph with
// tabs keeps every line inside the text box, on paper and on the preview.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Impaginatore.h"
#include "host/desktop/PictureBox.h"
#include "host/desktop/QtHost.h"
#include "host/printing/PdfFilePrinter.h"
#include "host/printing/TabStops.h"
#include "surface/HostError.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PdfDocument.h"
#include "tests/host/TestPictures.h"

namespace impaginatore::testing {
namespace {

using host::NextTabStop;

// Sets the tab size for a test and puts the default back after it.
class TabSizeScope {
  public:
    explicit TabSizeScope(int spaces) { host::SetTabSize(spaces); }
    ~TabSizeScope() { host::SetTabSize(host::kDefaultTabSize); }
    TabSizeScope(const TabSizeScope&) = delete;
    TabSizeScope& operator=(const TabSizeScope&) = delete;
};

std::string Utf8(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text)
        out += QString::fromUcs4(&c, 1).toStdString();
    return out;
}

TEST(TabStops, ATabAdvancesToTheFirstStopAfterWhereItStarts) {
    struct Row {
        const char* why;
        int64_t x, stop, expected;
    };
    const Row rows[] = {
        {"at the start: to the first stop", 0, 512, 512},
        {"inside the first stop", 100, 512, 512},
        {"one unit before a stop", 511, 512, 512},
        {"exactly on a stop: to the next one, as expand does", 512, 512, 1024},
        {"far along", 5000, 512, 5120},
        {"behind the start (text kerned back): to the first stop from 0", -10, 512, 0},
        {"stops of no width (a font whose space is empty): no move", 300, 0, 300},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(row.expected, NextTabStop(row.x, row.stop));
    }
}

TEST(TabStops, TheTabSearchFindsTheFirstTabFromAnyStart) {
    // Every place of one or two tabs in texts of up to 40 characters, searched from every start:
    // tabs on either side of the blocks the search looks at together, in the tail after the last
    // whole block, and before the start, where they must not be found.
    for (size_t length = 0; length <= 40; ++length) {
        for (size_t first = 0; first <= length; ++first) {
            for (const size_t second : {length, first + 1, first + 16, length - 1}) {
                std::u32string text(length, U'a');
                if (first < length)
                    text[first] = U'\t';
                if (second > first && second < length)
                    text[second] = U'\t';
                for (size_t from = 0; from <= length; ++from) {
                    SCOPED_TRACE(::testing::Message() << "length " << length << ", tabs at "
                                                      << first << " and " << second << ", from "
                                                      << from);
                    EXPECT_EQ(std::u32string_view(text).find(U'\t', from),
                              host::FindTab(text, from));
                }
            }
        }
    }
}

TEST(TabStops, TheTabSizeIsAtLeastOneSpace) {
    for (const int spaces : {0, -1, -8}) {
        SCOPED_TRACE(spaces);
        try {
            host::SetTabSize(spaces);
            ADD_FAILURE() << "a tab size of " << spaces << " was taken";
        } catch (const HostError& error) {
            EXPECT_EQ(static_cast<int>(ErrorCode::InvalidArgument), error.Number());
            EXPECT_NE(std::string::npos, std::string(error.what()).find(std::to_string(spaces)))
                << error.what();
        }
        EXPECT_EQ(host::kDefaultTabSize, host::TabSize()) << "a refused size changes nothing";
    }
}

class TabStopsOnSurfaces : public ::testing::Test {
  protected:
    TabStopsOnSurfaces() {
        font_ = std::make_shared<StdFont>("Liberation Sans", 12);
        printer_.SetFont(font_);
        box_.SetFont(font_);
        box_.SetPageSize(printer_.ScaleWidth(), printer_.ScaleHeight());
    }

    float Space() { return printer_.TextWidth(U" "); }

    ScopedPdfFolder folder_;
    std::shared_ptr<StdFont> font_;
    host::PdfFilePrinter printer_;
    host::PictureBox box_;
};

// A line whose words each follow a tab, and the stop (in spaces of tab size 8) each word after a
// tab must start on. Each row's words are unique in it, and the last word ends the line.
struct TabLine {
    const char* why;
    std::u32string text;
};

// A prefix of Liberation Sans letters whose width ends less than a tenth of a space before a
// stop: the tab after it advances almost nothing, and must still part the words.
std::u32string PrefixJustBeforeAStop(host::PdfFilePrinter& printer) {
    const float space = printer.TextWidth(U" ");
    const float stop = 8 * space;
    for (size_t wide = 1; wide < 30; ++wide) {
        for (size_t narrow = 0; narrow < 30; ++narrow) {
            const std::u32string prefix = std::u32string(wide, U'm') + std::u32string(narrow, U'i');
            const float width = printer.TextWidth(prefix);
            const float left = std::ceil(width / stop) * stop - width;
            if (left > 0 && left < space / 10)
                return prefix;
        }
    }
    return {};
}

std::vector<TabLine> Lines(host::PdfFilePrinter& printer) {
    const std::u32string tight = PrefixJustBeforeAStop(printer);
    return {
        {"a short word, then a tab", U"ab\tcd"},
        {"a leading tab", U"\tlead"},
        {"two tabs in a row", U"ab\t\ttwo"},
        {"text wider than a stop", U"Wolfgang Amadeus Mozart\tafter"},
        {"a tab that advances almost nothing", tight + U"\ttight"},
        {"right-to-left text between tabs",
         U"\u05e9\u05dc\u05d5\u05dd\tolam\t\u05e2\u05d5\u05dc\u05dd"},
    };
}

// The start of each piece of `text` that follows a tab, in twips from the string's start,
// worked out from the widths of the text between tabs alone.
std::vector<float> StopsAfterTabs(Surface& surface, std::u32string_view text, int tabSize) {
    const float stop = tabSize * surface.TextWidth(U" ");
    std::vector<float> starts;
    float x = 0;
    for (size_t start = 0;;) {
        const size_t tab = text.find(U'\t', start);
        x += surface.TextWidth(text.substr(start, tab - start));
        if (tab == std::u32string_view::npos)
            return starts;
        x = (std::floor(x / stop) + 1) * stop;
        starts.push_back(x);
        start = tab + 1;
    }
}

TEST_F(TabStopsOnSurfaces, TheWidthIsTheStopsOfThePiecesBetweenTabs) {
    ASSERT_GT(Space(), 0);
    const std::vector<TabLine> lines = Lines(printer_);
    ASSERT_FALSE(lines[4].text.starts_with(U"\t")) << "no prefix ends just before a stop";
    for (const int tabSize : {8, 4, 1}) {
        const TabSizeScope scope(tabSize);
        for (const TabLine& line : lines) {
            SCOPED_TRACE(std::string(line.why) + ", tab size " + std::to_string(tabSize));
            const std::vector<float> starts = StopsAfterTabs(printer_, line.text, tabSize);
            const std::u32string_view last(
                std::u32string_view(line.text).substr(line.text.rfind(U'\t') + 1));
            EXPECT_FLOAT_EQ(starts.back() + printer_.TextWidth(last),
                            printer_.TextWidth(line.text));
            EXPECT_EQ(printer_.TextWidth(line.text), box_.TextWidth(line.text))
                << "the picture box measures as the printer";
        }
    }
    // The prefix that ends exactly on a stop moves on a whole stop.
    const std::u32string eight(8, U' ');
    EXPECT_FLOAT_EQ(16 * Space(), printer_.TextWidth(eight + U"\t"));
}

// On the PDF printer each word after a tab starts on its stop and the line ends where TextWidth
// says; the text copies with the words apart.
TEST_F(TabStopsOnSurfaces, ThePdfPrinterDrawsEachPieceOnItsStop) {
    const std::vector<TabLine> lines = Lines(printer_);
    constexpr float kLeft = 1440.5f;  // a fraction of a twip: stops count from the line's x
    float y = 1440;
    for (const TabLine& line : lines) {
        printer_.SetCurrentX(kLeft);
        printer_.SetCurrentY(y);
        printer_.Print(line.text);
        y += 2 * printer_.TextHeight(U"A");
    }
    printer_.EndDoc();
    const PdfDocument pdf(printer_.LastFile());
    const std::vector<PdfLine> printed = pdf.Lines(0);
    ASSERT_EQ(lines.size(), printed.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const TabLine& line = lines[i];
        SCOPED_TRACE(line.why);
        // The words as the text reads them, tabs and spaces alike parting them.
        std::vector<std::string> expected;
        std::u32string word;
        for (const char32_t c : line.text + U" ") {
            if (c != U'\t' && c != U' ') {
                word += c;
            } else if (!word.empty()) {
                expected.push_back(Utf8(word));
                word.clear();
            }
        }
        // Readers group right-to-left letters into words their own way: those are left out
        // here, and their piece is checked by where the line ends.
        const auto rightToLeft = [](const std::string& text) {
            const QString letters = QString::fromStdString(text);
            return std::any_of(letters.begin(), letters.end(),
                               [](QChar c) { return c.direction() == QChar::DirR; });
        };
        std::erase_if(expected, rightToLeft);
        std::vector<std::string> found;
        for (const PdfWord& w : printed[i].words) {
            if (!rightToLeft(w.text))
                found.push_back(w.text);
        }
        std::vector<std::string> sortedExpected = expected, sortedFound = found;
        std::sort(sortedExpected.begin(), sortedExpected.end());
        std::sort(sortedFound.begin(), sortedFound.end());
        ASSERT_EQ(sortedExpected, sortedFound) << "every word, none joined to another";

        // Each piece after a tab begins on its stop: its first word starts there (a
        // right-to-left word's box too, as its piece spans from the stop to its measured end).
        const std::vector<float> starts = StopsAfterTabs(printer_, line.text, 8);
        size_t tab = line.text.find(U'\t');
        for (const float start : starts) {
            const size_t from = tab + 1;
            tab = line.text.find(U'\t', from);
            const std::u32string piece = line.text.substr(from, tab - from);
            const std::string first = Utf8(piece.substr(0, piece.find(U' ')));
            if (piece.empty() || rightToLeft(first))
                continue;  // a tab right after this one, or a word read by its letters
            std::vector<PdfWord> words;
            std::copy_if(printed[i].words.begin(), printed[i].words.end(),
                         std::back_inserter(words),
                         [&](const PdfWord& w) { return w.text == first; });
            ASSERT_EQ(1u, words.size()) << first;
            EXPECT_NEAR(Points(kLeft + start), words[0].left, kPositionTolerance) << first;
        }
        EXPECT_NEAR(Points(kLeft + printer_.TextWidth(line.text)), printed[i].Right(),
                    kPositionTolerance);
    }
}

// The picture box draws each piece at its stop: ink where the pieces are, none over the room a
// tab leaves, and the line's ink ends where TextWidth says.
TEST_F(TabStopsOnSurfaces, ThePictureBoxDrawsEachPieceOnItsStop) {
    const std::u32string text = U"Ab\tCd\t\tEf";
    constexpr float kLeft = 1440;
    box_.SetCurrentX(kLeft);
    box_.SetCurrentY(1440);
    box_.Print(text);
    const float lineHeight = box_.TextHeight(U"A");
    const QImage& image = box_.Backing();
    const double px = box_.TwipsPerPixelX();
    const int top = static_cast<int>(1440 / box_.TwipsPerPixelY()) + 1;
    const int bottom = static_cast<int>((1440 + lineHeight) / box_.TwipsPerPixelY());
    // Whether any pixel between columns [left, right) of the line is not white.
    const auto inked = [&](double leftTwips, double rightTwips) {
        for (int y = top; y < bottom; ++y) {
            for (int x = static_cast<int>(std::ceil(leftTwips / px));
                 x < static_cast<int>(rightTwips / px); ++x) {
                if (!IsWhite(image.pixel(x, y), 245))
                    return true;
            }
        }
        return false;
    };
    const float stop = 8 * Space();
    const float ab = printer_.TextWidth(U"Ab");
    const float cd = printer_.TextWidth(U"Cd");
    const float end = kLeft + box_.TextWidth(text);
    EXPECT_FLOAT_EQ(kLeft + 3 * stop + printer_.TextWidth(U"Ef"), end);
    const double pad = 2 * px;  // antialiasing may bleed a pixel or so
    EXPECT_TRUE(inked(kLeft, kLeft + ab));
    EXPECT_FALSE(inked(kLeft + ab + pad, kLeft + stop - pad)) << "the first tab's room";
    EXPECT_TRUE(inked(kLeft + stop, kLeft + stop + cd));
    EXPECT_FALSE(inked(kLeft + stop + cd + pad, kLeft + 3 * stop - pad)) << "two tabs' room";
    EXPECT_TRUE(inked(kLeft + 3 * stop, end));
    EXPECT_FALSE(inked(end + pad, kLeft + 5 * stop)) << "nothing past the measured end";
}

// An underline or a strike-out runs on across the room a tab leaves, on paper and on the
// picture box; plain text leaves that room empty.
TEST_F(TabStopsOnSurfaces, UnderlineAndStrikeOutCrossATab) {
    struct Row {
        const char* why;
        bool underline, strikeOut;
        bool inkInTheTab;
    };
    const Row rows[] = {
        {"plain", false, false, false},
        {"underlined", true, false, true},
        {"struck out", false, true, true},
    };
    const std::u32string text = U"A\tC";
    constexpr float kLeft = 1440, kTop = 1440;
    constexpr double kDpi = 144;  // the PDF page rendered at two pixels a point
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        auto font = std::make_shared<StdFont>("Liberation Sans", 12);
        font->SetUnderline(row.underline);
        font->SetStrikethrough(row.strikeOut);
        printer_.SetFont(font);
        box_.SetFont(font);
        box_.Clear();
        for (Surface* surface : std::initializer_list<Surface*>{&printer_, &box_}) {
            surface->SetCurrentX(kLeft);
            surface->SetCurrentY(kTop);
            surface->Print(text);
        }
        printer_.EndDoc();
        const float gapLeft = kLeft + printer_.TextWidth(U"A");
        const float gapRight = kLeft + 8 * Space();
        const float bottom = kTop + printer_.TextHeight(U"A");
        ASSERT_GT(gapRight - gapLeft, 300) << "the tab must leave room to look at";
        // Whether `image` has ink inside the tab's room beyond a space's width from its start
        // (the paper draws a space there), 60 twips off its ends, where letters end and begin,
        // with `twipsPerPixel` across and down.
        const auto inkInTheTab = [&](const QImage& image, double twipsPerPixelX,
                                     double twipsPerPixelY) {
            for (int y = static_cast<int>(kTop / twipsPerPixelY);
                 y < static_cast<int>(bottom / twipsPerPixelY); ++y) {
                for (int x = static_cast<int>((gapLeft + Space() + 60) / twipsPerPixelX);
                     x < static_cast<int>((gapRight - 60) / twipsPerPixelX); ++x) {
                    if (!IsWhite(image.pixel(x, y), 200))
                        return true;
                }
            }
            return false;
        };
        const QImage paper = PdfDocument(printer_.LastFile()).Render(0, kDpi);
        EXPECT_EQ(row.inkInTheTab, inkInTheTab(paper, 1440 / kDpi, 1440 / kDpi)) << "on paper";
        EXPECT_EQ(row.inkInTheTab,
                  inkInTheTab(box_.Backing(), box_.TwipsPerPixelX(), box_.TwipsPerPixelY()))
            << "on the picture box";
    }
}

// A picture box that also keeps the lines the engine prints on it.
class LineRecordingBox : public host::PictureBox {
  public:
    void Print(std::u32string_view text) override {
        lines.emplace_back(text);
        PictureBox::Print(text);
    }
    std::vector<std::u32string> lines;
};

// A paragraph of tab-separated words longer than a line, printed by the engine on the PDF
// printer and on a picture box of its page: the same lines on both, each within the text box,
// and the words after each tab on their stops from the line's start.
TEST_F(TabStopsOnSurfaces, AWrappedParagraphWithTabsBreaksWhereMeasured) {
    std::u32string paragraph;
    for (int i = 0; i < 90; ++i) {
        paragraph += U"w" + std::u32string(1 + i % 7, U"abcdefgh"[i % 8]);
        paragraph += i % 4 == 3 ? U" " : U"\t";
    }
    paragraph += U"end";
    struct Row {
        const char* why;
        int32_t align;
        int tabSize;
        // Justifying widens the spaces of a line measured with its tabs: a tab after them goes
        // on to its next stop, so such a line may end past the box by less than a stop.
        bool withinTheBox;
    };
    const Row rows[] = {
        {"left aligned", 0, 8, true},
        {"justified: widened spaces, tabs still on their stops", 3, 8, false},
        {"tab size 3", 0, 3, true},
        {"right aligned: each line placed by its measured width", 1, 8, true},
    };
    host::QtHost host;
    host.SetPrinter(host.PdfPrinter());
    host.PdfPrinter()->SetFont(font_);
    Impaginatore engine(host);
    engine.SetFont(font_);
    engine.ScalaMargini = 1;  // twips
    engine.LeftMargin = 1701;
    engine.RightMargin = 2551;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const TabSizeScope scope(row.tabSize);
        engine.Align = row.align;
        ASSERT_TRUE(engine.PrintText(paragraph));
        const PdfDocument pdf(host.PdfPrinter()->LastFile());
        const std::vector<PdfLine> paper = pdf.Lines(0);
        const double left = Points(1701);
        const double right = Points(host.PdfPrinter()->ScaleWidth() - 2551);
        ASSERT_GT(paper.size(), 3u) << "the paragraph must wrap";
        const float stop = row.tabSize * host.PdfPrinter()->TextWidth(U" ");
        for (const PdfLine& line : paper) {
            if (row.align == 1) {
                EXPECT_NEAR(right, line.Right(), kPositionTolerance) << "ends on the margin";
                EXPECT_GE(line.Left(), left - kPositionTolerance) << "a line wider than the box";
                continue;
            }
            EXPECT_NEAR(left, line.Left(), kPositionTolerance);
            if (row.withinTheBox)
                EXPECT_LE(line.Right(), right + kPositionTolerance) << "a line wider than the box";
            else
                EXPECT_LT(line.Right(), right + Points(stop)) << "past the box by a stop or more";
        }

        auto box = std::make_shared<LineRecordingBox>();
        box->SetPageSize(host.PdfPrinter()->ScaleWidth(), host.PdfPrinter()->ScaleHeight());
        ASSERT_TRUE(engine.PrintTextToObject(paragraph, box));
        const std::vector<std::u32string>& previewLines = box->lines;
        ASSERT_EQ(paper.size(), previewLines.size()) << "the preview breaks where paper does";
        for (size_t i = 0; i < paper.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i + 1));
            const std::u32string& line = previewLines[i];
            // The words of the preview's line are the paper's, in order.
            std::vector<std::string> words;
            std::u32string word;
            for (const char32_t c : line + U" ") {
                if (c != U'\t' && c != U' ') {
                    word += c;
                } else if (!word.empty()) {
                    words.push_back(Utf8(word));
                    word.clear();
                }
            }
            ASSERT_EQ(words.size(), paper[i].words.size());
            for (size_t w = 0; w < words.size(); ++w)
                EXPECT_EQ(words[w], paper[i].words[w].text);
            // A word right after a tab starts on a stop counted from the line's start.
            size_t w = 0;
            for (size_t at = 0; at < line.size(); ++at) {
                if (line[at] != U'\t' && line[at] != U' ' &&
                    (at == 0 || line[at - 1] == U'\t' || line[at - 1] == U' ')) {
                    if (at > 0 && line[at - 1] == U'\t') {
                        const double stops =
                            (paper[i].words[w].left - paper[i].Left()) / Points(stop);
                        EXPECT_NEAR(std::round(stops), stops, 0.01)
                            << paper[i].words[w].text << " is off its stop";
                    }
                    ++w;
                }
            }
        }
    }
}

}  // namespace
}  // namespace impaginatore::testing
