// Opening, paging and closing documents, and the measurements of the open document's surface.

#include <gtest/gtest.h>

#include "engine/Impaginatore.h"
#include "tests/support/EngineProbe.h"
#include "tests/support/FakeHost.h"

namespace impaginatore {
namespace {

using testing::FakeHost;
using testing::FakeObject;

// Each test gets a fresh fixture, so no open document carries over from one test to the next.
// Members are initialised in declaration order: host has to come first because both the engine and
// the printer reference are built from it.
class DocumentSession : public ::testing::Test {
  protected:
    FakeHost host;
    Impaginatore engine{host};
    std::shared_ptr<FakeObject> object = std::make_shared<FakeObject>(9000, 6000);
    // Bound once, when the fixture is built, so it keeps naming the first printer even after a
    // test selects another with SetPrinter.
    testing::FakePrinter& printer = host.CurrentPrinter();
};

TEST_F(DocumentSession, DocumentStartAppliesOrientationAndCopiesToTheCurrentPrinter) {
    auto second = host.AddPrinter("Second");
    host.SetPrinter(second);  // chosen after the engine was made
    // Both values are set before DocumentStart because the start is what hands them to the
    // printer.
    engine.Orientation = 2;
    engine.Copies = 4;

    ASSERT_TRUE(engine.DocumentStart());
    EXPECT_EQ(second, EngineProbe::Surface(engine)) << "the current printer, not ChoosenPrinter";
    EXPECT_EQ(2, second->Orientation());
    EXPECT_EQ(4, second->Copies());
    EXPECT_TRUE(EngineProbe::IsPrinter(engine));
    EXPECT_EQ("", printer.LogText()) << "the first printer is left alone";
}

TEST_F(DocumentSession, StateTableOfTheDocumentOperations) {
    // Closed: everything but the starts reports false and does nothing.
    EXPECT_FALSE(engine.DocumentNewPage());
    EXPECT_FALSE(engine.DocumentEnd());

    // Open on the printer.
    ASSERT_TRUE(engine.DocumentStart());
    // Cleared here so that the empty log expected below covers just the two refused starts, not
    // the successful one.
    printer.ClearLog();
    EXPECT_FALSE(engine.DocumentStart()) << "a second start while open";
    EXPECT_FALSE(engine.DocumentStartToObject(object));
    EXPECT_EQ(host.Printer(), EngineProbe::Surface(engine)) << "the open document goes on";
    EXPECT_EQ("", printer.LogText());
    EXPECT_TRUE(engine.DocumentNewPage());
    EXPECT_EQ(2, printer.Page());
    EXPECT_TRUE(engine.DocumentEnd());
    EXPECT_EQ(1, printer.JobsEnded());
    EXPECT_FALSE(EngineProbe::DocumentOpen(engine));

    // Open on an object: no pages, no job.
    ASSERT_TRUE(engine.DocumentStartToObject(object));
    EXPECT_FALSE(EngineProbe::IsPrinter(engine));
    EXPECT_FALSE(engine.DocumentNewPage());
    EXPECT_FALSE(engine.DocumentStart());
    EXPECT_TRUE(engine.DocumentEnd());
    // Still 1, the job ended above: ending a document on an object adds none to the printer's
    // count.
    EXPECT_EQ(1, printer.JobsEnded());
    EXPECT_EQ("", object->LogText()) << "starting, paging and ending touch nothing on an object";
    EXPECT_FALSE(EngineProbe::DocumentOpen(engine));
    EXPECT_EQ(object, EngineProbe::Surface(engine)) << "the surface is kept after the end";
    // Refused although the surface is still held, so being open is a state of its own and cannot
    // be inferred from having a surface.
    EXPECT_FALSE(engine.DocumentEnd());
}

TEST_F(DocumentSession, NoDocumentOpenGivesTheFixedMeasurements) {
    EXPECT_EQ(0, engine.ScaleX(1000));
    EXPECT_EQ(0, engine.ScaleY(1000, 1, 2));
    EXPECT_EQ(-1, engine.TextHeight(U"A"));
    EXPECT_EQ(-1, engine.TextWidth(U"A"));
    EXPECT_EQ(-1, engine.ScaleHeight());
    EXPECT_EQ(-1, engine.ScaleWidth());
    EXPECT_EQ(-1, engine.ScaleMode());

    // After this pair the engine still holds a surface, so the -1 below comes from the closed
    // state and not from a missing surface.
    ASSERT_TRUE(engine.DocumentStartToObject(object));
    ASSERT_TRUE(engine.DocumentEnd());
    EXPECT_EQ(-1, engine.ScaleWidth()) << "closed again";
}

TEST_F(DocumentSession, MeasurementsAskTheOpenDocumentsSurface) {
    object->SetCharWidth(90);
    ASSERT_TRUE(engine.DocumentStartToObject(object));
    // Three characters of 90 give 270.
    EXPECT_EQ(270, engine.TextWidth(U"abc"));
    EXPECT_EQ(240, engine.TextHeight(U"A"));
    EXPECT_EQ(9000, engine.ScaleWidth());
    EXPECT_EQ(6000, engine.ScaleHeight());
    EXPECT_EQ(1, engine.ScaleMode());
    // Omitted scale codes: from HIMETRIC to the surface's twips. 2540 HIMETRIC is an inch.
    EXPECT_FLOAT_EQ(1440, engine.ScaleX(2540));
    EXPECT_FLOAT_EQ(1440, engine.ScaleY(2540));
    // 1440 / 2.54 is about 566.93. EXPECT_FLOAT_EQ allows only a few units in the last place, so a
    // conversion rounded to 567 would fail.
    EXPECT_FLOAT_EQ(1440 / 2.54, engine.ScaleX(1, 7, 1)) << "a true centimetre, not 567";
    EXPECT_FLOAT_EQ(2, engine.ScaleY(480, 1, 4)) << "characters are 240 twips down";
    EXPECT_FLOAT_EQ(4, engine.ScaleX(480, 1, 4)) << "and 120 across";
    EXPECT_FLOAT_EQ(72, engine.ScaleX(1, 5, 2)) << "an inch in points";
}

TEST_F(DocumentSession, TextHeightUsesThePrintersOwnFontUntilTheFirstPrintCall) {
    const auto printerFont = printer.Font();
    auto engineFont = std::make_shared<StdFont>("Engine Font", 20);
    // Heights are keyed by font object, so the number TextHeight returns tells which font the
    // printer holds: 225 for its own, 480 for the engine's.
    printer.SetLineHeightForFont(printerFont.get(), 225);
    printer.SetLineHeightForFont(engineFont.get(), 480);
    engine.SetFont(engineFont);

    ASSERT_TRUE(engine.DocumentStart());
    EXPECT_EQ(225, engine.TextHeight(U"A"));

    ASSERT_TRUE(engine.DocumentPrintText(U"x"));
    EXPECT_EQ(480, engine.TextHeight(U"A")) << "the print call gave the printer the engine's font";
}

// The document already counts as open when the orientation is applied, so a caller that catches
// this error must still call DocumentEnd before it can start another.
TEST_F(DocumentSession, FailingPrinterSettingsLeaveTheDocumentOpen) {
    printer.Refuse("Orientation");
    EXPECT_THROW(engine.DocumentStart(), HostError);
    EXPECT_TRUE(EngineProbe::DocumentOpen(engine));
    EXPECT_FALSE(engine.DocumentStart()) << "until DocumentEnd is called";
    EXPECT_TRUE(engine.DocumentEnd());
    EXPECT_EQ(1, printer.JobsEnded()) << "the end reaches the printer that was being started";
}

TEST_F(DocumentSession, AnOrientationThatDoesNotFitSixteenBitsRaisesOverflow) {
    // Any int32_t can be stored here without an error; the range is checked when DocumentStart
    // applies it.
    engine.Orientation = 70000;
    try {
        engine.DocumentStart();
        ADD_FAILURE() << "70000 does not fit 16 bits";
    } catch (const HostError& e) {
        EXPECT_EQ(ErrorCode::Overflow, e.Code());
    }
}

TEST_F(DocumentSession, AFailingEndDocStillClosesTheDocument) {
    printer.Refuse("EndDoc");
    ASSERT_TRUE(engine.DocumentStart());
    // The error reaches the caller, yet the document is closed afterwards, so no second
    // DocumentEnd is needed.
    EXPECT_THROW(engine.DocumentEnd(), HostError);
    EXPECT_FALSE(EngineProbe::DocumentOpen(engine));
}

TEST_F(DocumentSession, AnObjectUsedAsPrinterFailsAtThePrinterOnlyMember) {
    auto objectPrinter = std::make_shared<FakeObject>(9000, 6000);
    // The host accepts an object as its printer; the error appears only once DocumentStart sets
    // the orientation.
    host.SetPrinter(objectPrinter);
    try {
        engine.DocumentStart();
        ADD_FAILURE() << "an on-screen object has no Orientation";
    } catch (const HostError& e) {
        EXPECT_EQ(ErrorCode::MemberNotSupported, e.Code());
    }
}

// Unlike a printer that fails while its settings are applied, a null destination is turned down
// before the document counts as open, so there is nothing to end.
TEST_F(DocumentSession, ANullDestinationIsRefusedAndOpensNothing) {
    EXPECT_THROW(engine.DocumentStartToObject(nullptr), HostError);
    EXPECT_FALSE(EngineProbe::DocumentOpen(engine));
}

}  // namespace
}  // namespace impaginatore
