// The options panel copied into the engine, and margin boxes that do not hold a number.

#include <functional>

#include "tests/demo/FormFixture.h"

namespace impaginatore::testing {
namespace {

using demo::PrinterForm;

// Sets controls of the options window, calls ApplyOptions() and reads the result from the engine
// the form holds in MyPrinter. Each test starts from a window opened on a short text, so controls
// it leaves alone show their presets. The engine's fields are filled with marker values where a
// test must tell a written setting from an untouched one. Refusals are seen as a false return
// together with the messages the shell recorded.
class ApplyOptions : public FormFixture {
  protected:
    void SetUp() override { Open(std::string("Testo")); }
};

TEST_F(ApplyOptions, MappingTable) {
    struct Row {
        const char* why;
        std::function<void(PrinterForm&)> select;
        // A pointer to member lets one table check different engine fields; the loop reads it as
        // engine.*row.setting.
        int32_t Impaginatore::*setting;
        int32_t expected;
    };
    auto option = [](int i) { return [i](PrinterForm& f) { f.Op_Margine[i]->setChecked(true); }; };
    // Positions do not map to codes by a fixed offset: position 1 gives 2, but position 2 gives 4
    // and position 3 gives 5, so no row expects 3.
    auto unit = [](int i) { return [i](PrinterForm& f) { f.Comb_Scala->setCurrentIndex(i); }; };
    auto spacing = [](int i) {
        return [i](PrinterForm& f) { f.Comb_Interlinea->setCurrentIndex(i); };
    };
    // Touches no control, so its rows check what a newly opened window selects.
    auto none = [](PrinterForm&) {};
    const std::vector<Row> rows = {
        {"Allinea a Sinistra", option(0), &Impaginatore::Align, 0},
        {"Allinea a Destra", option(1), &Impaginatore::Align, 1},
        {"Allinea al Centro", option(2), &Impaginatore::Align, 2},
        {"Giustifica", option(3), &Impaginatore::Align, 3},
        {"Twips", unit(0), &Impaginatore::ScalaMargini, 1},
        {"Punti", unit(1), &Impaginatore::ScalaMargini, 2},
        {"Caratteri gives 4", unit(2), &Impaginatore::ScalaMargini, 4},
        {"Pollici gives 5, not 4", unit(3), &Impaginatore::ScalaMargini, 5},
        {"Millimetri", unit(4), &Impaginatore::ScalaMargini, 6},
        {"Centimetri, the preset", none, &Impaginatore::ScalaMargini, 7},
        {"no unit selected leaves the unit", unit(-1), &Impaginatore::ScalaMargini, 99},
        {"Singola, the preset", none, &Impaginatore::Interlinea, 1},
        {"Doppia", spacing(1), &Impaginatore::Interlinea, 2},
        {"Tripla", spacing(2), &Impaginatore::Interlinea, 3},
        {"no spacing selected leaves the spacing", spacing(-1), &Impaginatore::Interlinea, 99},
        {"no option selected leaves the alignment",
         [](PrinterForm& f) {
             for (QRadioButton* b : f.Op_Margine) {
                 // Qt keeps the checked button of an exclusive group checked, so exclusivity has
                 // to go before setChecked(false) can leave the group with no choice.
                 b->setAutoExclusive(false);
                 b->setChecked(false);
             }
         },
         &Impaginatore::Align, 99},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Selections such as index -1 or the switched-off exclusivity would otherwise carry over
        // into later rows, and the preset rows need untouched controls. The engine reference is
        // taken after this call, from the new form.
        Open(std::string("Testo"));  // a fresh window for each row
        Impaginatore& engine = *form->MyPrinter;
        // No selection maps to 99: a row expecting 99 proves the field was not written, and any
        // other row proves that it was.
        engine.Align = engine.ScalaMargini = engine.Interlinea = 99;
        row.select(*form);
        ASSERT_TRUE(form->ApplyOptions());
        EXPECT_EQ(row.expected, engine.*row.setting);
    }
}

TEST_F(ApplyOptions, MarginBoxesGoToTheirOwnMargins) {
    // Four different values, so two swapped margins would fail; each is exact in binary, so the
    // float comparisons need no tolerance.
    const char* texts[] = {"1.5", "2.25", "0", "4"};
    for (int i = 0; i < 4; ++i)
        form->T_Margine[i]->setText(texts[i]);
    ASSERT_TRUE(form->ApplyOptions());
    const Impaginatore& engine = *form->MyPrinter;
    EXPECT_EQ(1.5f, engine.LeftMargin);
    EXPECT_EQ(2.25f, engine.RightMargin);
    EXPECT_EQ(0.0f, engine.TopMargin);
    EXPECT_EQ(4.0f, engine.DownMargin);
    EXPECT_EQ("", shell.Describe());
}

TEST_F(ApplyOptions, TheDefaultPanelGivesLeftCentimetresAndMargins2232) {
    ASSERT_TRUE(form->ApplyOptions());
    const Impaginatore& engine = *form->MyPrinter;
    EXPECT_EQ(0, engine.Align);
    EXPECT_EQ(7, engine.ScalaMargini);
    EXPECT_EQ(1, engine.Interlinea);
    EXPECT_EQ(2.0f, engine.LeftMargin);
    EXPECT_EQ(2.0f, engine.RightMargin);
    EXPECT_EQ(3.0f, engine.TopMargin);
    EXPECT_EQ(2.0f, engine.DownMargin);
}

TEST_F(ApplyOptions, TouchesNoOtherSetting) {
    Impaginatore& engine = *form->MyPrinter;
    auto otherFont = std::make_shared<StdFont>("Altro", 12);
    auto otherPrinter = host.AddPrinter("Altra");
    engine.SetFont(otherFont);
    engine.ForeColor = 255;
    engine.DoNotGiustifyLastLine = false;
    engine.Tag = "etichetta";
    engine.Copies = 3;
    engine.Orientation = 2;
    engine.ChoosenPrinter = otherPrinter;
    ASSERT_TRUE(form->ApplyOptions());
    // Compares shared pointers: the engine must still hold this very font object, not an equal
    // copy.
    EXPECT_EQ(otherFont, engine.Font());
    EXPECT_EQ(255, engine.ForeColor);
    EXPECT_FALSE(engine.DoNotGiustifyLastLine);
    EXPECT_EQ("etichetta", engine.Tag);
    EXPECT_EQ(3, engine.Copies);
    EXPECT_EQ(2, engine.Orientation);
    EXPECT_EQ(otherPrinter, engine.ChoosenPrinter);
}

// A margin box that is not a number, or is negative (it would push text off the sheet), stops
// the command with a message naming the margin, before anything changes or prints; the program
// goes on.
TEST_F(ApplyOptions, AMarginThatIsNotANumberOrNegativeIsNamedAndNothingChanges) {
    struct Row {
        const char* why;
        // Index into T_Margine: 0 left, 1 right, 2 top, 3 bottom.
        int box;
        const char* text;
        const char* named;
    };
    const std::vector<Row> rows = {
        {"letters in the left margin", 0, "due", "margine sinistro non è un numero: \"due\""},
        {"empty right margin", 1, "", "margine destro è vuoto"},
        {"blank top margin", 2, "  ", "margine alto è vuoto"},
        {"a unit after the bottom margin", 3, "2cm", "margine basso non è un numero: \"2cm\""},
        {"a negative left margin", 0, "-0.5", "margine sinistro è negativo: \"-0.5\""},
        {"a negative bottom margin", 3, "-4.5", "margine basso è negativo"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        shell.messages.clear();
        Impaginatore& engine = *form->MyPrinter;
        // 9 is in none of the boxes and 3 is not the alignment selected below, so any assignment
        // would show.
        engine.LeftMargin = engine.RightMargin = engine.TopMargin = engine.DownMargin = 9;
        engine.Align = 3;
        form->Op_Margine[1]->setChecked(true);
        form->T_Margine[row.box]->setText(QString::fromUtf8(row.text));

        EXPECT_FALSE(form->ApplyOptions());
        ASSERT_EQ(1u, shell.messages.size()) << shell.Describe();
        EXPECT_EQ(ShownMessage::Warning, shell.messages[0].kind);
        EXPECT_EQ(demo::ApplicationTitle(), shell.messages[0].title);
        EXPECT_TRUE(shell.messages[0].text.contains(QString::fromUtf8(row.named)))
            << shell.Describe();
        // With the bottom box bad, a left margin still at 9 shows that all boxes are checked
        // before the first is assigned.
        EXPECT_EQ(9.0f, engine.LeftMargin) << "no margin is assigned";
        EXPECT_EQ(9.0f, engine.DownMargin);
        EXPECT_EQ(3, engine.Align) << "nor anything after the margins";

        // The form is shared by all rows, so the box gets a valid number again; otherwise the next
        // row would start with two bad boxes and its message could name the wrong one.
        form->T_Margine[row.box]->setText("2");
    }
}

}  // namespace
}  // namespace impaginatore::testing
