// Creation defaults, margin conversion to twips and the transfer of font, colour and geometry.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Impaginatore.h"
#include "engine/MarginTwips.h"
#include "tests/support/EngineProbe.h"
#include "tests/support/FakeHost.h"

namespace impaginatore {
namespace {

using testing::FakeHost;
using testing::FakeObject;

// Copies, colour and font are read from the printer while the engine is constructed, so the
// printer has to be set up first. The remaining defaults do not depend on it.
TEST(Creation, DefaultsComeFromTheCurrentPrinter) {
    FakeHost host;
    host.CurrentPrinter().SetCopies(3);
    host.CurrentPrinter().SetForeColor(0x0000FF);
    const auto printerFont = host.CurrentPrinter().Font();

    Impaginatore engine(host);

    EXPECT_EQ(0, engine.LeftMargin);
    EXPECT_EQ(0, engine.RightMargin);
    EXPECT_EQ(0, engine.TopMargin);
    EXPECT_EQ(0, engine.DownMargin);
    EXPECT_EQ(1, engine.Interlinea);
    EXPECT_EQ(0, engine.Align);
    EXPECT_EQ(1, engine.ScalaMargini);
    EXPECT_TRUE(engine.DoNotGiustifyLastLine);
    EXPECT_EQ(1, engine.Orientation);
    EXPECT_EQ("", engine.Tag);
    EXPECT_EQ(3, engine.Copies);
    EXPECT_EQ(0x0000FF, engine.ForeColor);
    EXPECT_EQ(printerFont, engine.Font()) << "the printer's font object itself, not a copy";
    EXPECT_EQ(host.Printer(), engine.ChoosenPrinter);
    EXPECT_FALSE(EngineProbe::DocumentOpen(engine));
    // The flags stay zero until ChoosePrinterOptions is called for the first time.
    EXPECT_EQ(0, EngineProbe::DialogFlags(engine));
}

TEST(Creation, APrinterErrorReachesTheCreator) {
    FakeHost host;
    // Fails on the font alone and otherwise behaves as the ordinary fake, so the error arises
    // while the constructor gathers its defaults.
    struct BrokenPrinter : testing::FakePrinter {
        using FakePrinter::FakePrinter;
        std::shared_ptr<StdFont> Font() const override {
            throw HostError(ErrorCode::DeviceError, "printer unavailable");
        }
    };
    // Has to be the current printer before the engine is constructed, since that is the one it
    // reads.
    host.SetPrinter(std::make_shared<BrokenPrinter>("Broken", 1000, 1000));
    EXPECT_THROW(Impaginatore engine(host), HostError);
}

struct MarginRow {
    int32_t unit;
    float left, right, top, bottom;
    float leftTwips, rightTwips, topTwips, bottomTwips;
    const char* why;
};

TEST(ConvertMargins, ConvertsEveryUnitToWholeTwips) {
    const MarginRow rows[] = {
        {7, 2, 2, 3, 2, 1134, 1134, 1701, 1134, "centimetres use 567 twips each"},
        {6, 1, 2, 25.4f, 0, 57, 113, 1440, 0, "millimetres use 56.7: 56.7, 113.4, 1440.18 round"},
        {1, 2.5f, 3.5f, 0, 0, 2, 4, 0, 0, "twips round halves to even"},
        {2, 0.125f, 1, 0, 0, 2, 20, 0, 0, "points are 20 twips; 2.5 rounds to 2"},
        {5, 1, 0.5f, 2, 0, 1440, 720, 2880, 0, "inches are 1440 twips"},
        {4, 0.0625f, 1, 0.0625f, 1, 8, 120, 16, 240,
         "characters: 120 across, vertical results doubled after rounding (2 x 8, not 15)"},
        {3, 5, 5, 5, 5, 0, 0, 0, 0, "pixels have no factor"},
        {0, 5, 5, 5, 5, 0, 0, 0, 0, "code 0 has no factor"},
        {8, 5, 5, 5, 5, 0, 0, 0, 0, "HIMETRIC is not a margin unit"},
        {-7, 5, 5, 5, 5, 0, 0, 0, 0, "negative codes have no factor"},
        {1, -100, -0.5f, -2.5f, 0, -100, 0, -2, 0, "negative margins are accepted"},
    };
    for (const MarginRow& row : rows) {
        SCOPED_TRACE(row.why);
        FakeHost host;
        Impaginatore engine(host);
        engine.ScalaMargini = row.unit;
        engine.LeftMargin = row.left;
        engine.RightMargin = row.right;
        engine.TopMargin = row.top;
        engine.DownMargin = row.bottom;
        EngineProbe::ConvertMargins(engine);
        EXPECT_EQ(row.leftTwips, EngineProbe::LeftOffset(engine));
        EXPECT_EQ(row.rightTwips, EngineProbe::RightOffset(engine));
        EXPECT_EQ(row.topTwips, EngineProbe::TopOffset(engine));
        EXPECT_EQ(row.bottomTwips, EngineProbe::BottomOffset(engine));
        // The conversion offered to callers gives the same twips.
        EXPECT_EQ(row.leftTwips, MarginInTwips(row.left, row.unit, Axis::Horizontal));
        EXPECT_EQ(row.rightTwips, MarginInTwips(row.right, row.unit, Axis::Horizontal));
        // The axis matters for unit 4, where the same 0.0625 gives 8 across and 16 down; the other
        // units in the table convert alike both ways.
        EXPECT_EQ(row.topTwips, MarginInTwips(row.top, row.unit, Axis::Vertical));
        EXPECT_EQ(row.bottomTwips, MarginInTwips(row.bottom, row.unit, Axis::Vertical));
    }
}

// The first conversion turns one character into 120 and doubles it to 240. With the continue flag
// set, the new top margin of 5 is ignored, since it would give 1200, and the stored 240 is not
// doubled to 480. Left and bottom are converted as usual.
TEST(ConvertMargins, ContinuingBelowKeepsTheTopOffsetButRenewsTheOthers) {
    FakeHost host;
    Impaginatore engine(host);
    engine.ScalaMargini = 4;
    engine.TopMargin = 1;
    engine.LeftMargin = 1;
    EngineProbe::ConvertMargins(engine);
    ASSERT_EQ(240, EngineProbe::TopOffset(engine));

    EngineProbe::SetContinueBelow(engine, true);
    engine.TopMargin = 5;
    engine.LeftMargin = 2;
    engine.DownMargin = 1;
    EngineProbe::ConvertMargins(engine);
    EXPECT_EQ(240, EngineProbe::TopOffset(engine)) << "not doubled again either";
    EXPECT_EQ(240, EngineProbe::LeftOffset(engine));
    EXPECT_EQ(240, EngineProbe::BottomOffset(engine));
}

// None of the three values fits a 32-bit integer. Margins are converted in the order left, right,
// top, and each offset is stored at once: the left one already holds 10 when the right one raises,
// and the top one still has its initial 0 instead of 30.
TEST(ConvertMargins, OverflowRaisesAndKeepsTheOffsetsConvertedBeforeIt) {
    const float bad[] = {3e9f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()};
    for (float value : bad) {
        FakeHost host;
        Impaginatore engine(host);
        engine.LeftMargin = 10;
        engine.RightMargin = value;
        engine.TopMargin = 30;
        try {
            EngineProbe::ConvertMargins(engine);
            ADD_FAILURE() << value << " should overflow";
        } catch (const HostError& e) {
            EXPECT_EQ(ErrorCode::Overflow, e.Code());
        }
        EXPECT_EQ(10, EngineProbe::LeftOffset(engine));
        EXPECT_EQ(0, EngineProbe::TopOffset(engine)) << "converted after the failing one";
    }
}

// The order of the three probe calls matters: ApplySettings measures the surface and subtracts
// offsets that must already be in twips. The width becomes 9000 - 1134 - 567 = 7299. The bottom,
// 6000 - 1134 = 4866, is a position counted from the top edge, so the top margin is not taken off.
TEST(ApplySettings, GivesTheSurfaceFontColourTopAndComputesTheTextBox) {
    FakeHost host;
    Impaginatore engine(host);
    auto object = std::make_shared<FakeObject>(9000, 6000);
    auto font = std::make_shared<StdFont>("Caller Font", 12);
    engine.SetFont(font);
    engine.ForeColor = 255;
    engine.ScalaMargini = 7;
    engine.LeftMargin = 2;
    engine.RightMargin = 1;
    engine.TopMargin = 3;
    engine.DownMargin = 2;
    EngineProbe::SetSurface(engine, object);
    EngineProbe::ConvertMargins(engine);
    EngineProbe::ApplySettings(engine);

    EXPECT_EQ(font, object->Font()) << "by reference";
    EXPECT_EQ(255, object->ForeColor());
    EXPECT_EQ(1701, object->CurrentY());
    EXPECT_EQ(9000 - 1134 - 567, EngineProbe::LineWidth(engine));
    EXPECT_EQ(6000 - 1134, EngineProbe::PageBottom(engine));

    // The same margins on the printer give that surface's box.
    auto& printer = host.CurrentPrinter();
    // The margins are not converted again: the offsets belong to the engine, not to a surface, so
    // applying the settings is enough to compute the new box.
    EngineProbe::SetSurface(engine, host.Printer());
    EngineProbe::ApplySettings(engine);
    EXPECT_EQ(testing::kPrinterWidth - 1134 - 567, EngineProbe::LineWidth(engine));
    EXPECT_EQ(testing::kPrinterHeight - 1134, EngineProbe::PageBottom(engine));
    EXPECT_EQ(1701, printer.CurrentY());
}

TEST(ApplySettings, ContinuingBelowLeavesCurrentYAlone) {
    FakeHost host;
    Impaginatore engine(host);
    auto object = std::make_shared<FakeObject>(9000, 6000);
    object->SetCurrentY(4321);
    engine.TopMargin = 100;
    EngineProbe::SetSurface(engine, object);
    // Must be set before both calls below, as each treats the top differently when continuing: one
    // keeps the old offset, the other leaves CurrentY where the previous text ended.
    EngineProbe::SetContinueBelow(engine, true);
    EngineProbe::ConvertMargins(engine);
    EngineProbe::ApplySettings(engine);
    EXPECT_EQ(4321, object->CurrentY());
}

// A null font is accepted by SetFont and replaced when a font is first needed, here by
// ApplySettings. The engine stores the new one, so surface and engine share a single object.
TEST(Font, AnEmptyFontIsReplacedByANewDefaultFontThatStays) {
    FakeHost host;
    Impaginatore engine(host);
    engine.SetFont(nullptr);
    auto object = std::make_shared<FakeObject>(9000, 6000);
    EngineProbe::SetSurface(engine, object);
    EngineProbe::ApplySettings(engine);

    ASSERT_NE(nullptr, object->Font());
    EXPECT_EQ("Default Font", object->Font()->Name());
    EXPECT_EQ(object->Font(), engine.Font()) << "the created font is kept in Font";
    EXPECT_EQ(1, host.FontsCreated());

    engine.SetFont(nullptr);
    const auto created = engine.Font();  // reading creates one too
    EXPECT_NE(nullptr, created);
    // The second read returns the font made by the first. The count below confirms it: one font
    // from ApplySettings and one from reading, two in total.
    EXPECT_EQ(created, engine.Font());
    EXPECT_EQ(2, host.FontsCreated());
}

TEST(Font, IsSharedWithTheCaller) {
    FakeHost host;
    Impaginatore engine(host);
    auto font = std::make_shared<StdFont>("Arial", 9.75);
    engine.SetFont(font);
    // Changed after SetFont, so the engine sees 14 only if it holds the caller's object and not a
    // copy still at 9.75.
    font->SetSize(14);
    EXPECT_EQ(14, engine.Font()->Size());
}

}  // namespace
}  // namespace impaginatore
