// Settings changed for a while through a SettingsScope come back when the scope ends, also when
// a call inside it raises an error; and the room check that callers make before printing.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Impaginatore.h"
#include "engine/RoomForText.h"
#include "engine/SettingsScope.h"
#include "tests/support/FakeHost.h"

namespace impaginatore {
namespace {

using testing::FakeHost;
using testing::FakeObject;

// The settings a scope covers, to compare an engine's before and after.
struct Settings {
    float left, right, top, down;
    int32_t interlinea, align, unit;
    bool doNotJustifyLast;
    int32_t colour;
    int16_t copies;
    int32_t orientation;
    // Compares member by member, floats exactly. That is strict enough to be right here: a
    // restored setting is the saved value itself, not one computed again.
    bool operator==(const Settings&) const = default;
};

// The values must follow the order in which Settings declares its members. Interlinea, Align and
// ScalaMargini share one type, so swapping them would compile and merely mislabel them in
// Describe.
Settings Of(const Impaginatore& engine) {
    return {
        engine.LeftMargin, engine.RightMargin, engine.TopMargin,    engine.DownMargin,
        engine.Interlinea, engine.Align,       engine.ScalaMargini, engine.DoNotGiustifyLastLine,
        engine.ForeColor,  engine.Copies,      engine.Orientation};
}

// Used in failure messages, since GoogleTest would otherwise print a Settings as raw bytes.
std::string Describe(const Settings& s) {
    return "margins " + std::to_string(s.left) + "," + std::to_string(s.right) + "," +
           std::to_string(s.top) + "," + std::to_string(s.down) + " unit " +
           std::to_string(s.unit) + " align " + std::to_string(s.align) + " interlinea " +
           std::to_string(s.interlinea) + " last line " +
           (s.doNotJustifyLast ? "left" : "justified") + " colour " + std::to_string(s.colour) +
           " copies " + std::to_string(s.copies) + " orientation " + std::to_string(s.orientation);
}

// Margins of 2 cm at the sides and 3 cm at the top, left-aligned: "testo" then prints at
// 1134,1701.
void UseCentimetres(Impaginatore& engine) {
    // Unit 7 counts 567 twips to the centimetre, so 2 becomes 1134 and 3 becomes 1701.
    engine.ScalaMargini = 7;
    engine.LeftMargin = engine.RightMargin = engine.DownMargin = 2;
    engine.TopMargin = 3;
    engine.Align = 0;
}

TEST(SettingsScope, PutsBackWhatItSetAndOnlyThat) {
    FakeHost host;
    Impaginatore engine(host);
    UseCentimetres(engine);
    engine.Copies = 2;
    const Settings before = Of(engine);
    {
        SettingsScope scope(engine);
        scope.Set(&Impaginatore::LeftMargin, 5);
        // The scope has to keep the value found at the first Set of a member. Saving again here
        // would bring back 5 instead of 2.
        scope.Set(&Impaginatore::LeftMargin, 6);  // set again: 2 still comes back
        scope.Set(&Impaginatore::Align, 1);
        scope.Set(&Impaginatore::DoNotGiustifyLastLine, false);
        scope.Set(&Impaginatore::Copies, 4);
        EXPECT_EQ(6, engine.LeftMargin);
        EXPECT_EQ(1, engine.Align);
        EXPECT_FALSE(engine.DoNotGiustifyLastLine);
        EXPECT_EQ(4, engine.Copies);
        // Because the scope was not told of this change, it must survive the closing brace. This
        // tells a scope that restores single members from one that restores a snapshot of the
        // whole engine.
        engine.Interlinea = 2;  // changed directly, not through the scope
    }
    Settings expected = before;
    expected.interlinea = 2;
    EXPECT_EQ(expected, Of(engine)) << Describe(Of(engine));
}

// DownMargin goes 2, 0, 7, then back to 0 and 2 as the scopes end in reverse order. TopMargin is
// set in the inner scope alone, so it is 3 again as soon as that one ends.
TEST(SettingsScope, NestedScopesPutBackTheirOwnValues) {
    FakeHost host;
    Impaginatore engine(host);
    UseCentimetres(engine);
    {
        SettingsScope outer(engine);
        outer.Set(&Impaginatore::DownMargin, 0);
        outer.Set(&Impaginatore::Align, 2);
        {
            SettingsScope inner(engine);
            inner.Set(&Impaginatore::DownMargin, 7);
            inner.Set(&Impaginatore::TopMargin, 1);
        }
        EXPECT_EQ(0, engine.DownMargin) << "the outer scope's value";
        EXPECT_EQ(3, engine.TopMargin);
        EXPECT_EQ(2, engine.Align);
    }
    EXPECT_EQ(2, engine.DownMargin);
    EXPECT_EQ(0, engine.Align);
}

// An error raised inside the scope: the settings come back, and the next print uses them.
struct ErrorRow {
    const char* why;
    std::function<void(SettingsScope&, testing::FakePrinter&)> change;  // sets, makes it fail
    ErrorCode expected;
};

TEST(SettingsScope, PutsTheSettingsBackWhenACallInsideRaises) {
    const std::vector<ErrorRow> rows = {
        {"margins the engine cannot convert to twips raise its overflow error",
         [](SettingsScope& scope, testing::FakePrinter&) {
             // Unit 5 is inches at 1440 twips, so 3e9 lands far beyond a 32-bit integer. The unit
             // is changed through the scope as well and has to come back with the margins.
             scope.Set(&Impaginatore::ScalaMargini, 5);
             scope.Set(&Impaginatore::RightMargin, 3e9f);
             scope.Set(&Impaginatore::Align, 1);
         },
         ErrorCode::Overflow},
        {"a printer that refuses to print raises a device error mid-line",
         [](SettingsScope& scope, testing::FakePrinter& printer) {
             scope.Set(&Impaginatore::LeftMargin, 0.5f);
             scope.Set(&Impaginatore::TopMargin, 0);
             scope.Set(&Impaginatore::Align, 3);
             scope.Set(&Impaginatore::DoNotGiustifyLastLine, false);
             scope.Set(&Impaginatore::Interlinea, 3);
             printer.Refuse("Print");
         },
         ErrorCode::DeviceError},
    };
    for (const ErrorRow& row : rows) {
        SCOPED_TRACE(row.why);
        FakeHost host;
        Impaginatore engine(host);
        UseCentimetres(engine);
        const Settings before = Of(engine);
        // The document is opened before the scope, so the call that raises is the print and not
        // the start.
        ASSERT_TRUE(engine.DocumentStart());
        try {
            // Declared inside the try block, so unwinding destroys the scope before the handler
            // runs. By the comparison below, the settings must already be back.
            SettingsScope scope(engine);
            row.change(scope, host.CurrentPrinter());
            engine.DocumentPrintText(U"testo su due righe");
            ADD_FAILURE() << "the print did not raise";
        } catch (const HostError& error) {
            EXPECT_EQ(row.expected, error.Code()) << error.what();
        }
        EXPECT_EQ(before, Of(engine)) << Describe(Of(engine));
        engine.DocumentEnd();

        auto object = std::make_shared<FakeObject>(9000, 6000);
        // The second print goes to an object, which the printer's refusal does not touch.
        ASSERT_TRUE(engine.PrintTextToObject(U"testo", object));
        ASSERT_EQ(1u, object->Printed().size()) << object->LogText();
        // The position proves that the restored settings are really used. Had unit 5 stayed
        // behind, the 2 and 3 would be read as inches and give 2880 and 4320.
        EXPECT_EQ(1134, object->Printed()[0].x) << object->LogText();
        EXPECT_EQ(1701, object->Printed()[0].y) << object->LogText();
    }
}

// Whether the margins leave room for a line, on the printer and on an object.
struct RoomRow {
    const char* why;
    float left, right, top, down;  // twips
    float widthOfA;
    bool fits;
};

// The limits are inclusive. Across, 11906 - 5903 - 5903 leaves 100, exactly one space, and one
// twip more of margin leaves 99. Down, 16838 - 8299 - 8299 leaves 240, exactly one line, and 8300
// leaves 239. In the last row 9638 twips remain, less than the 10000 of the letter.
TEST(HasRoomForText, FailsExactlyWhenTheEngineWouldPrintNothing) {
    // The printer's page is 11906 by 16838 twips; spaces 100 wide, lines 240 high.
    const std::vector<RoomRow> rows = {
        {"ordinary margins", 1134, 1134, 1701, 1134, 100, true},
        {"exactly one space across", 5903, 5903, 0, 0, 100, true},
        {"less than a space across", 5904, 5903, 0, 0, 100, false},
        {"exactly one line down", 0, 0, 8299, 8299, 100, true},
        {"less than a line down", 0, 0, 8300, 8299, 100, false},
        {"a first letter wider than the line", 1134, 1134, 1701, 1134, 10000, false},
    };
    for (const RoomRow& row : rows) {
        SCOPED_TRACE(row.why);
        FakeHost host;
        host.CurrentPrinter().SetCharWidth(U'A', row.widthOfA);
        Impaginatore engine(host);
        // ScalaMargini stays at 1 from creation, so the row's numbers are used as twips unchanged.
        engine.LeftMargin = row.left;
        engine.RightMargin = row.right;
        engine.TopMargin = row.top;
        engine.DownMargin = row.down;
        EXPECT_EQ(row.fits, HasRoomForText(engine));
        EXPECT_TRUE(host.CurrentPrinter().Printed().empty()) << "nothing is printed";
    }
}

// The margins take 4000 twips. An object 4200 high leaves 200, less than a line of 240, and one of
// 4240 leaves just enough. The same object is resized between the calls, so its size has to be
// read anew.
TEST(HasRoomForText, MeasuresOnTheObjectWhenGivenOne) {
    FakeHost host;
    Impaginatore engine(host);
    engine.TopMargin = engine.DownMargin = 2000;  // room on the printer, none on a small object
    ASSERT_TRUE(HasRoomForText(engine));
    auto object = std::make_shared<FakeObject>(9000, 4200);
    EXPECT_FALSE(HasRoomForText(engine, object));
    object->SetScaleSize(9000, 4240);
    EXPECT_TRUE(HasRoomForText(engine, object));
}

// A margin that cannot be converted is an error for the caller to handle, not a plain "no room":
// the check raises instead of returning false.
TEST(HasRoomForText, AMarginTooLargeForItsUnitRaisesOverflow) {
    FakeHost host;
    Impaginatore engine(host);
    engine.ScalaMargini = 7;
    engine.TopMargin = 1e30f;
    try {
        HasRoomForText(engine);
        ADD_FAILURE() << "no error";
    } catch (const HostError& error) {
        EXPECT_EQ(ErrorCode::Overflow, error.Code());
    }
}

}  // namespace
}  // namespace impaginatore
