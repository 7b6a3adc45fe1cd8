// Pictures: placement by alignment, drawing below earlier output, the advance below the picture,
// and the errors that the placement swallows step by step.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/Impaginatore.h"
#include "tests/support/EngineProbe.h"
#include "tests/support/FakeHost.h"

namespace impaginatore {
namespace {

using testing::FakeHost;
using testing::FakeObject;
using testing::FakePrinter;

Picture MakePicture(int32_t widthHimetric, int32_t heightHimetric) {
    return Picture(std::make_shared<PixelImage>(), widthHimetric, heightHimetric);
}

// A surface on which a HIMETRIC length is a tenth of a unit, so that a picture's size on the
// surface can be set to a tenth of a unit: 2006 HIMETRIC are 200.6 units.
template <typename Base>
class TenthScale : public Base {
  public:
    using Base::Base;
    // Only a call that leaves both units out gets the scale of a tenth; one that names a unit
    // still gets the conversion of Base.
    float ScaleX(float value, std::optional<int> from, std::optional<int> to) override {
        if (from || to)
            return Base::ScaleX(value, from, to);
        return static_cast<float>(value / 10.0);
    }
    float ScaleY(float value, std::optional<int> from, std::optional<int> to) override {
        if (from || to)
            return Base::ScaleY(value, from, to);
        return static_cast<float>(value / 10.0);
    }
};

class PictureOutput : public ::testing::Test {
  protected:
    PictureOutput() {
        // LeftOffset 144, RightOffset 100: LineWidth 1145 - 244 = 901; top margin 300.
        engine.LeftMargin = 144;
        engine.RightMargin = 100;
        engine.TopMargin = 300;
    }

    FakeHost host;
    Impaginatore engine{host};
    // A width of 1145 makes LineWidth the odd 901. With sizes in tenths the free width can then
    // land on a half, as in 901 - 200.5 = 700.5, where the rounding rule shows.
    std::shared_ptr<TenthScale<FakeObject>> object =
        std::make_shared<TenthScale<FakeObject>>(1145, 3000);
};

struct PlacementRow {
    int32_t align;
    bool usaAllineamento;
    int32_t widthHimetric;  // a tenth of a unit each on the test surface
    float x;
    const char* why;
};

// Centring rounds the free width to a whole number, halves to even, then halves it with a division
// that truncates toward zero: 701.5 becomes 702, half is 351, and the left margin of 144 makes
// 495. Right alignment rounds nothing: 1045 - 200.6 is 844.4.
TEST_F(PictureOutput, PlacesThePictureByAlignBelowTheTopMargin) {
    const PlacementRow rows[] = {
        {2, true, 2006, 494, "centre: 901 - 200.6 = 700.4 rounds to 700, 350 right of 144"},
        {2, true, 2005, 494, "centre: 700.5 rounds to the even 700"},
        {2, true, 1995, 495, "centre: 701.5 rounds to the even 702"},
        {2, true, 12020, -6, "centre, 301 wider than the line: -301 \\ 2 truncates to -150"},
        {1, true, 2006, 844.4f, "right: the right edge on ScaleWidth - RightOffset = 1045"},
        {1, true, 15000, -455, "right, wider than 1045: starts left of the surface"},
        {0, true, 2006, 144, "left: at the left margin"},
        {3, true, 2006, 144, "justified has no meaning for a picture: left margin"},
        {4, true, 2006, 144, "an unknown code: left margin, unlike a text line"},
        {-1, true, 2006, 144, "a negative code: left margin, unlike a text line"},
        {1, false, 2006, 144, "no alignment asked: right is ignored"},
        {2, false, 2006, 144, "no alignment asked: centre is ignored"},
    };
    for (const PlacementRow& row : rows) {
        SCOPED_TRACE(row.why);
        engine.Align = row.align;
        object->SetCurrentX(777);  // where the previous output left it
        // Clearing the log also drops the pictures recorded for earlier rows; the check for
        // exactly one picture below relies on it.
        object->ClearLog();

        EXPECT_TRUE(engine.PrintPictureToObject(MakePicture(row.widthHimetric, 500), object,
                                                row.usaAllineamento));

        ASSERT_EQ(1u, object->Pictures().size()) << object->LogText();
        EXPECT_FLOAT_EQ(row.x, object->Pictures()[0].x);
        EXPECT_FLOAT_EQ(300, object->Pictures()[0].y) << "the top margin";
        EXPECT_FLOAT_EQ(350, object->CurrentY()) << "moved down by the picture's 50 units";
        EXPECT_FLOAT_EQ(row.x, object->CurrentX()) << "not restored after the picture";
    }
}

TEST_F(PictureOutput, PrintPictureToObjectDrawsFromTheTopMarginAndClosesTheDocument) {
    auto box = std::make_shared<FakeObject>(6000, 4000);  // twips
    engine.Align = 2;
    box->ClearLog();

    // 2540 x 1270 HIMETRIC are 1440 x 720 twips. LineWidth 6000 - 244 = 5756.
    EXPECT_TRUE(engine.PrintPictureToObject(MakePicture(2540, 1270), box));

    // The whole log is compared because the order counts: y and x must be set before the picture
    // is drawn, and the move below it comes last. The picture is 720 twips high, so y goes from
    // 300 to 1020.
    EXPECT_EQ(
        "font Printer Font\n"
        "forecolor 0\n"
        "y 300\n"
        "x 2302\n"  // (5756 - 1440) \ 2 + 144
        "picture 2302,300\n"
        "y 1020\n",
        box->LogText())
        << "no page operation on an object";
    EXPECT_FALSE(EngineProbe::DocumentOpen(engine));
    EXPECT_EQ(0, host.CurrentPrinter().JobsEnded());
}

TEST_F(PictureOutput, PrintPictureWithoutTheFlagPlacesByAlignOnThePrinter) {
    FakePrinter& printer = host.CurrentPrinter();
    engine.Align = 1;

    // With the last argument left out, Align is followed: the right edge lands on 11906 - 100 =
    // 11806, so x is 11806 - 1440 = 10366. Unlike an object, the printer also gets orientation,
    // copies and the closing enddoc.
    EXPECT_TRUE(engine.PrintPicture(MakePicture(2540, 2540)));

    EXPECT_EQ(
        "orientation 1\n"
        "copies 1\n"
        "font Printer Font\n"
        "forecolor 0\n"
        "y 300\n"
        "x 10366\n"  // 11906 - 100 - 1440
        "picture 10366,300\n"
        "y 1740\n"
        "enddoc\n",
        printer.LogText());
    EXPECT_EQ(1, printer.JobsEnded());
    EXPECT_FALSE(EngineProbe::DocumentOpen(engine));
}

// Calls out of order come back as false, not as an error, and the open document stays open on its
// object. The log, still empty after DocumentStartToObject, also shows that opening a document on
// an object sends nothing to it yet.
TEST_F(PictureOutput, MisusedDocumentOrderReportsFalseAndDrawsNothing) {
    object->ClearLog();
    EXPECT_FALSE(engine.DocumentPrintPicture(MakePicture(100, 100)));
    EXPECT_EQ("", object->LogText());

    ASSERT_TRUE(engine.DocumentStartToObject(object));
    EXPECT_FALSE(engine.PrintPicture(MakePicture(100, 100))) << "a document is already open";
    EXPECT_FALSE(engine.PrintPictureToObject(MakePicture(100, 100), object));
    EXPECT_TRUE(EngineProbe::DocumentOpen(engine));
    EXPECT_EQ(object, EngineProbe::Surface(engine));
    EXPECT_EQ("", object->LogText());
    EXPECT_EQ("", host.CurrentPrinter().LogText());
}

// The advance is not rounded: 555 HIMETRIC are 55.5 units here, so the second picture starts at
// 355.5. Leaving the flag out means continue. The third call passes false, so it draws from 300
// again, over the first picture, and ends at 310.
TEST_F(PictureOutput, PicturesInARowFollowEachOtherWithoutAGap) {
    ASSERT_TRUE(engine.DocumentStartToObject(object));
    ASSERT_TRUE(engine.DocumentPrintPicture(MakePicture(1000, 555)));
    ASSERT_TRUE(engine.DocumentPrintPicture(MakePicture(1000, 1234)));
    ASSERT_TRUE(engine.DocumentPrintPicture(MakePicture(1000, 100), false));
    ASSERT_TRUE(engine.DocumentEnd());

    ASSERT_EQ(3u, object->Pictures().size()) << object->LogText();
    EXPECT_FLOAT_EQ(300, object->Pictures()[0].y) << "the first starts at the top margin";
    EXPECT_FLOAT_EQ(355.5f, object->Pictures()[1].y) << "exactly where the first ends";
    EXPECT_FLOAT_EQ(300, object->Pictures()[2].y) << "with the flag false: the top again";
    EXPECT_FLOAT_EQ(310, object->CurrentY());
}

// A new page starts with no output to continue from, so even an explicit true places the second
// picture at 300 and not at 1740, where the first one ended.
TEST_F(PictureOutput, TheFirstPictureAfterANewPageStartsAtTheTopMargin) {
    FakePrinter& printer = host.CurrentPrinter();
    ASSERT_TRUE(engine.DocumentStart());
    ASSERT_TRUE(engine.DocumentPrintPicture(MakePicture(2540, 2540)));
    ASSERT_TRUE(engine.DocumentNewPage());
    ASSERT_TRUE(engine.DocumentPrintPicture(MakePicture(2540, 2540), true));

    ASSERT_EQ(2u, printer.Pictures().size());
    EXPECT_EQ(2, printer.Pictures()[1].page);
    EXPECT_FLOAT_EQ(300, printer.Pictures()[1].y) << "nothing printed on the page yet";
}

TEST_F(PictureOutput, APictureCrossingTheBottomMarginStaysOnItsPage) {
    FakePrinter& printer = host.CurrentPrinter();
    engine.DownMargin = 1000;  // PageBottom 16838 - 1000 = 15838
    ASSERT_TRUE(engine.DocumentStart());
    ASSERT_TRUE(engine.DocumentPrintPicture(MakePicture(2540, 25400)));  // 14400 twips
    // This one ends 302 twips past PageBottom, 16140 against 15838, and is still drawn where the
    // first ended: the engine does not break pages for pictures.
    ASSERT_TRUE(engine.DocumentPrintPicture(MakePicture(2540, 2540)));   // from 14700 to 16140

    ASSERT_EQ(2u, printer.Pictures().size());
    EXPECT_EQ(1, printer.Pictures()[1].page);
    EXPECT_FLOAT_EQ(14700, printer.Pictures()[1].y);
    EXPECT_FLOAT_EQ(16140, printer.CurrentY()) << "below PageBottom, and no new page";
    EXPECT_EQ(std::string::npos, printer.LogText().find("newpage"));
}

TEST_F(PictureOutput, TextBelowAPictureThatCrossedTheBottomMarginStartsANewPage) {
    FakePrinter& printer = host.CurrentPrinter();
    engine.DownMargin = 1000;  // PageBottom 15838
    ASSERT_TRUE(engine.DocumentStart());
    ASSERT_TRUE(engine.DocumentPrintPicture(MakePicture(2540, 27940)));  // 15840 twips: to 16140
    ASSERT_EQ(1, printer.Page()) << "the picture itself starts no page";

    ASSERT_TRUE(engine.DocumentPrintText(U"testo"));

    ASSERT_EQ(1u, printer.Printed().size()) << printer.LogText();
    EXPECT_EQ(2, printer.Printed()[0].page) << "the line would end below PageBottom";
    EXPECT_FLOAT_EQ(144, printer.Printed()[0].x);
    EXPECT_FLOAT_EQ(300, printer.Printed()[0].y) << "at the top margin of the new page";
    EXPECT_EQ(1u, printer.Pictures().size());
    EXPECT_EQ(1, printer.Pictures()[0].page);
}

struct EmptyPictureRow {
    int32_t align;
    float x;
    const char* why;
};

// Placing, drawing and moving down are separate steps, and when one fails the next still runs. An
// empty picture cannot give a width, so right and centre leave x at 777, while left never asks for
// it and sets 144. The call returns true in all three rows.
TEST_F(PictureOutput, AnEmptyPictureDrawsNothingAndLeavesCurrentYAlone) {
    const EmptyPictureRow rows[] = {
        {0, 144, "left needs no size: CurrentX goes to the left margin"},
        {1, 777, "right needs the width: the step fails, CurrentX stays"},
        {2, 777, "centre needs the width: the step fails, CurrentX stays"},
    };
    for (const EmptyPictureRow& row : rows) {
        SCOPED_TRACE(row.why);
        // A new engine for each row starts with no document and nothing printed. The object is
        // shared between rows, so its position and log are reset by hand.
        Impaginatore fresh(host);
        fresh.LeftMargin = 144;
        fresh.TopMargin = 300;
        fresh.Align = row.align;
        ASSERT_TRUE(fresh.DocumentStartToObject(object));
        object->SetCurrentX(777);
        object->ClearLog();

        EXPECT_TRUE(fresh.DocumentPrintPicture(Picture()));

        EXPECT_TRUE(object->Pictures().empty()) << object->LogText();
        EXPECT_FLOAT_EQ(row.x, object->CurrentX());
        EXPECT_FLOAT_EQ(300, object->CurrentY()) << "not moved";
        EXPECT_TRUE(EngineProbe::HasPrinted(fresh)) << "the page counts as written all the same";
        ASSERT_TRUE(fresh.DocumentEnd());
    }
}

// The move down does not depend on the drawing: 500 HIMETRIC are 50 units here, so y goes from 300
// to 350 and leaves a gap the height of the picture.
TEST_F(PictureOutput, ASurfaceThatRefusesToDrawStillMovesBelowThePicture) {
    object->Refuse("PaintPicture");
    EXPECT_TRUE(engine.PrintPictureToObject(MakePicture(2006, 500), object));
    EXPECT_TRUE(object->Pictures().empty());
    EXPECT_FLOAT_EQ(350, object->CurrentY());
}

TEST_F(PictureOutput, DrawsWhereTheSurfaceSaysTheCurrentPointIs) {
    // Setting CurrentX fails: the picture is drawn at the position the surface still holds.
    ASSERT_TRUE(engine.DocumentStartToObject(object));
    // The position has to be set before the refusal, which blocks later changes. A working centre
    // placement would give 494, so 777 shows that the drawing takes x from the surface and not
    // from the computed value.
    object->SetCurrentX(777);
    object->Refuse("CurrentX");
    engine.Align = 2;

    EXPECT_TRUE(engine.DocumentPrintPicture(MakePicture(2006, 500)));

    ASSERT_EQ(1u, object->Pictures().size());
    EXPECT_FLOAT_EQ(777, object->Pictures()[0].x);
    EXPECT_FLOAT_EQ(350, object->CurrentY());
}

// The document opens although the font is refused, because the font is set only when something is
// printed. That step is not among those whose errors are swallowed, so the call ends before it
// draws and before the page is marked as printed.
TEST_F(PictureOutput, ErrorsOutsideThePlacementReachTheCaller) {
    object->Refuse("Font");
    ASSERT_TRUE(engine.DocumentStartToObject(object));
    EXPECT_THROW(engine.DocumentPrintPicture(MakePicture(2006, 500)), HostError);
    EXPECT_TRUE(object->Pictures().empty());
    EXPECT_FALSE(EngineProbe::HasPrinted(engine)) << "the call did not finish";
}

}  // namespace
}  // namespace impaginatore
