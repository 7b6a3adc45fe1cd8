// The on-screen picture box on Qt's offscreen platform: a preview that lays text out exactly as
// the PDF printer does, pictures and text landing on the pixels where the engine placed them,
// a backing image that survives exposes and resizes, and the printable window.

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Impaginatore.h"
#include "host/desktop/PictureBox.h"
#include "host/desktop/PrintableWindow.h"
#include "host/desktop/QtHost.h"
#include "host/printing/PictureFile.h"
#include "surface/HostError.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/PdfDocument.h"
#include "tests/host/TestPictures.h"

namespace impaginatore::testing {
namespace {

using host::PictureBox;

// A picture box that also notes what the engine asks it to print, and where.
class RecordingBox : public PictureBox {
  public:
    struct Printed {
        std::string text;  // the test texts are ASCII
        float x = 0;
        float y = 0;
    };

    void Print(std::u32string_view text) override {
        printed.push_back({std::string(text.begin(), text.end()), CurrentX(), CurrentY()});
        PictureBox::Print(text);
    }

    std::vector<Printed> printed;
};

std::vector<std::string> WordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text + ' ') {
        if (c != ' ') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// Words of varied lengths, so that lines end at many different widths.
std::u32string LongText() {
    static const std::u32string kWords[] = {
        U"anteprima", U"di",        U"stampa",   U"uguale",
        U"alla",      U"carta",     U"le",       U"righe",
        U"vanno",     U"a",         U"capo",     U"negli",
        U"stessi",    U"punti",     U"e",        U"alle",
        U"stesse",    U"posizioni", U"misurate", U"sempre",
        U"in",        U"twip",      U"anche",    U"quando",
        U"lo",        U"schermo",   U"ha",       U"pochi",
        U"punti",     U"per",       U"pollice",  U"l'impaginatore"};
    std::u32string text;
    for (int paragraph = 0; paragraph < 3; ++paragraph) {
        for (int i = 0; i < 110; ++i) {
            text += kWords[(i * 11 + paragraph * 5 + i / 7) % std::size(kWords)];
            text += i % 13 == 12 ? U"," : U"";
            text += U' ';
        }
        text += U"fine.\r\n";
    }
    return text;
}

// The picture box scales to the screen, so its paper may be a shade off white.
bool IsBlank(QRgb pixel) {
    return IsWhite(pixel, 245);
}

// The first and one past the last column with ink between rows [top, bottom); {-1, 0} if none.
std::pair<int, int> InkAcross(const QImage& image, int top, int bottom) {
    int first = -1, last = -1;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!IsBlank(image.pixel(x, y))) {
                first = first < 0 || x < first ? x : first;
                last = std::max(last, x);
            }
        }
    }
    return {first, last + 1};
}

class PictureBoxTest : public ::testing::Test {
  protected:
    PictureBoxTest() : engine_(host_) {
        engine_.ScalaMargini = 7;
        engine_.LeftMargin = 2;
        engine_.RightMargin = 2.5;
        engine_.TopMargin = 3;
        engine_.DownMargin = 2;
    }

    ScopedPdfFolder folder_;
    host::QtHost host_;  // no CUPS server answers: the PDF printer is current
    Impaginatore engine_;
};

// One long text printed on the PDF printer and on a picture box of the printer's page: the
// same lines, word for word, at the same positions in twips, for each alignment (the right and
// centred ones place each line by its measured width) and fonts at fractional sizes.
TEST_F(PictureBoxTest, PreviewBreaksAndPlacesEveryLineAsOnPaper) {
    struct Row {
        const char* why;
        int32_t align;
        const char* font;
        double points;
        bool bold;
    };
    const Row rows[] = {
        {"right: each line placed by its width", 1, "Arial", 9.75, false},
        {"centred, a serif face", 2, "Times New Roman", 11.5, false},
        {"justified, bold", 3, "Arial", 10.25, true},
    };
    const std::u32string text = LongText();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        engine_.Align = row.align;
        auto font = std::make_shared<StdFont>(row.font, row.points);
        font->SetBold(row.bold);
        engine_.SetFont(font);

        ASSERT_TRUE(engine_.PrintText(text));
        const PdfDocument pdf(host_.PdfPrinter()->LastFile());
        ASSERT_EQ(1, pdf.Pages()) << "the test text must fit one page: the preview does not page";
        const std::vector<PdfLine> paper = pdf.Lines(0);

        auto box = std::make_shared<RecordingBox>();
        box->SetPageSize(host_.PdfPrinter()->ScaleWidth(), host_.PdfPrinter()->ScaleHeight());
        ASSERT_TRUE(engine_.PrintTextToObject(text, box));
        const auto& preview = box->printed;

        ASSERT_GE(paper.size(), 20u);
        ASSERT_EQ(paper.size(), preview.size());
        for (size_t i = 0; i < paper.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + preview[i].text);
            std::vector<std::string> paperWords;
            for (const PdfWord& word : paper[i].words)
                paperWords.push_back(word.text);
            EXPECT_EQ(paperWords, WordsOf(preview[i].text));
            EXPECT_NEAR(paper[i].Left(), Points(preview[i].x), kPositionTolerance);
            EXPECT_NEAR(paper[i].top, Points(preview[i].y), kPositionTolerance);
        }

        // And the preview drew them: each line's ink starts and ends where the text was placed
        // and measured, scaled to the screen's pixels.
        const QImage& image = box->Backing();
        const float lineHeight = box->TextHeight(U"A");
        for (size_t i = 0; i < preview.size(); ++i) {
            SCOPED_TRACE("ink of line " + std::to_string(i + 1));
            const auto [first, end] =
                InkAcross(image, static_cast<int>(preview[i].y / box->TwipsPerPixelY()) + 1,
                          static_cast<int>((preview[i].y + lineHeight) / box->TwipsPerPixelY()));
            const std::u32string line(preview[i].text.begin(), preview[i].text.end());
            const double right = preview[i].x + box->TextWidth(line);
            EXPECT_NEAR(preview[i].x / box->TwipsPerPixelX(), first, 2);
            EXPECT_NEAR(right / box->TwipsPerPixelX(), end, 2);
        }
    }
}

void ExpectColourNear(QColor want, QColor found) {
    EXPECT_NEAR(want.red(), found.red(), 8);
    EXPECT_NEAR(want.green(), found.green(), 8);
    EXPECT_NEAR(want.blue(), found.blue(), 8);
}

// A picture and a line of blue text below it, with margins in twips: every block of the picture
// on the pixels the engine's twips map to, the text right below it in its colour, and the same
// pixels on the widget when it is painted.
TEST_F(PictureBoxTest, PictureAndTextLandWhereTheEnginePlacedThem) {
    auto box = std::make_shared<PictureBox>();
    box->resize(700, 500);
    engine_.ScalaMargini = 1;
    engine_.LeftMargin = 1500;
    engine_.TopMargin = 900;
    engine_.RightMargin = 0;
    engine_.DownMargin = 0;
    engine_.ForeColor = 0xFF0000;  // blue: red + 256 * green + 65536 * blue
    ASSERT_TRUE(engine_.DocumentStartToObject(box));
    ASSERT_TRUE(engine_.DocumentPrintPicture(ColourBlocks(), true, false));
    ASSERT_TRUE(engine_.DocumentPrintText(U"Testo sotto la figura"));
    ASSERT_TRUE(engine_.DocumentEnd());

    const double px = box->TwipsPerPixelX(), py = box->TwipsPerPixelY();
    const double left = 1500 / px, top = 900 / py;
    const double blockWidth = 750 / px, blockHeight = 750 / py;  // 50 pixels at 96 dpi
    const QImage widget = box->grab().toImage();
    for (const QImage* image : {&box->Backing(), &widget}) {
        SCOPED_TRACE(image == &widget ? "the painted widget" : "the backing image");
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 4; ++col) {
                SCOPED_TRACE("block " + std::to_string(col) + "," + std::to_string(row));
                ExpectColourNear(
                    QColor(kBlockColours[row][col]),
                    image->pixelColor(static_cast<int>(left + (col + 0.5) * blockWidth),
                                      static_cast<int>(top + (row + 0.5) * blockHeight)));
            }
        }
        // Nothing just outside the picture's corners.
        EXPECT_TRUE(IsBlank(image->pixel(static_cast<int>(left) - 2, static_cast<int>(top) + 5)));
        EXPECT_TRUE(IsBlank(image->pixel(static_cast<int>(left) + 5, static_cast<int>(top) - 2)));
        EXPECT_TRUE(IsBlank(
            image->pixel(static_cast<int>(left + 4 * blockWidth) + 2, static_cast<int>(top) + 5)));

        // The text: its line starts right below the picture, at the left margin, in blue.
        const double textTop = (900 + 1500) / py;
        const double textBottom = textTop + box->TextHeight(U"A") / py;
        const auto [first, end] =
            InkAcross(*image, static_cast<int>(textTop), static_cast<int>(textBottom));
        EXPECT_NEAR(left, first, 2);
        EXPECT_NEAR((1500 + box->TextWidth(U"Testo sotto la figura")) / px, end, 2);
        EXPECT_EQ(std::make_pair(-1, 0),
                  InkAcross(*image, static_cast<int>(top + 2 * blockHeight) + 1,
                            static_cast<int>(textTop) - 1))
            << "ink between the picture and the text";
        int blue = 0, other = 0;
        for (int y = static_cast<int>(textTop); y < static_cast<int>(textBottom); ++y) {
            for (int x = first; x < end; ++x) {
                const QColor c = image->pixelColor(x, y);
                // Blue ink over white keeps its blue whatever its coverage; black would not.
                if (c.red() < 128)  // well inked
                    ++(c.blue() > 200 && c.green() < 128 ? blue : other);
            }
        }
        EXPECT_GT(blue, 30);
        EXPECT_EQ(0, other) << "ink that is not blue";
    }
}

TEST_F(PictureBoxTest, WhatIsDrawnStaysThroughResizesUntilCleared) {
    auto box = std::make_shared<PictureBox>();
    box->resize(300, 200);
    box->PaintPicture(ColourBlocks(), 0, 0);
    box->Print(U"abc");
    const QPoint red(10, 10), green(60, 10);
    const auto colourAt = [&](QPoint p) { return box->grab().toImage().pixelColor(p); };

    box->resize(100, 60);  // smaller than the picture: its right part is out of sight
    box->resize(800, 600);
    ExpectColourNear(Qt::red, colourAt(red));
    ExpectColourNear(Qt::green, colourAt(green));
    EXPECT_TRUE(IsBlank(colourAt(QPoint(700, 500)).rgb())) << "the grown part is blank";
    // Drawing goes on where it left off, also in the grown part.
    EXPECT_GT(box->CurrentY(), 0);
    box->PaintPicture(ColourBlocks(), 9000, 6000);  // 600, 400 pixels at 96 dpi
    ExpectColourNear(Qt::red,
                     colourAt(QPoint(static_cast<int>(9000 / box->TwipsPerPixelX()) + 10,
                                     static_cast<int>(6000 / box->TwipsPerPixelY()) + 10)));

    box->SetCurrentX(100);
    box->Clear();
    EXPECT_EQ(std::make_pair(-1, 0), InkAcross(box->grab().toImage(), 0, 600));
    EXPECT_EQ(0, box->CurrentX());
    EXPECT_EQ(0, box->CurrentY());
}

TEST_F(PictureBoxTest, MeasuresItsClientAreaInTwipsAtTheScreensResolution) {
    PictureBox box;
    box.resize(480, 360);
    const double dpi = box.logicalDpiX();
    ASSERT_GT(dpi, 0);
    EXPECT_EQ(1, box.ScaleMode());
    EXPECT_FLOAT_EQ(static_cast<float>(480 * 1440 / dpi), box.ScaleWidth());
    EXPECT_FLOAT_EQ(static_cast<float>(360 * 1440 / box.logicalDpiY()), box.ScaleHeight());
    EXPECT_FLOAT_EQ(static_cast<float>(1440 / dpi * 10), box.ScaleX(10, kPixels, kTwips));
    EXPECT_NEAR(566.929, box.ScaleX(1000), 0.001);  // HIMETRIC to twips: 1 cm

    // The printer's measurements: the same widths and line height as on the PDF printer.
    auto font = std::make_shared<StdFont>("Arial", 9.75);
    box.SetFont(font);
    host_.PdfPrinter()->SetFont(font);
    for (const std::u32string& text :
         {std::u32string(U"Hello world"), std::u32string(U" "), std::u32string(U"tab\there")}) {
        EXPECT_EQ(host_.PdfPrinter()->TextWidth(text), box.TextWidth(text));
    }
    EXPECT_EQ(host_.PdfPrinter()->TextHeight(U"A"), box.TextHeight(U"A"));
    EXPECT_THROW(box.SetFont(nullptr), HostError);

    box.SetPageSize(11906, 16838);
    EXPECT_EQ(11906, box.ScaleWidth());
    EXPECT_EQ(16838, box.ScaleHeight());
    EXPECT_EQ(static_cast<int>(std::ceil(11906 / box.TwipsPerPixelX())), box.width());
    EXPECT_THROW(box.SetPageSize(0, 100), HostError);
}

TEST_F(PictureBoxTest, PrinterOnlyMembersAreNotSupported) {
    PictureBox box;
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"NewPage", [&] { box.NewPage(); }},
        {"EndDoc", [&] { box.EndDoc(); }},
        {"Orientation", [&] { box.Orientation(); }},
        {"SetOrientation", [&] { box.SetOrientation(2); }},
        {"Copies", [&] { box.Copies(); }},
        {"SetCopies", [&] { box.SetCopies(2); }},
        {"DeviceName", [&] { box.DeviceName(); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        try {
            call();
            ADD_FAILURE() << name << " succeeded";
        } catch (const HostError& error) {
            EXPECT_EQ(ErrorCode::MemberNotSupported, error.Code());
        }
    }
}

TEST_F(PictureBoxTest, APrintableWindowIsATopLevelPictureBox) {
    host::PrintableWindow window(QStringLiteral("Finestra"));
    window.resize(400, 300);
    EXPECT_TRUE(window.isWindow());
    EXPECT_FLOAT_EQ(static_cast<float>(400 * window.TwipsPerPixelX()), window.ScaleWidth());
}

}  // namespace
}  // namespace impaginatore::testing
