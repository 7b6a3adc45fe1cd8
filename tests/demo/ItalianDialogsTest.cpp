// Qt's own dialogs in the window's language: the Print dialog that "Scelta Stampante" opens on
// the built-in PDF printer, and its properties, show Italian texts once the program's
// translations are installed, whatever the machine's locale.

#include <gtest/gtest.h>

#include <QDir>

#include "demo/PrinterForm.h"
#include "demo/Translations.h"
#include "host/desktop/QtHost.h"
#include "tests/demo/DialogTexts.h"
#include "tests/demo/RecordingShell.h"
#include "tests/host/HostTestSupport.h"

namespace impaginatore::testing {
namespace {

// Reads the same Print dialog and its properties twice on one window, before and after the
// translations are installed, and compares the two readings. The first must be taken while no
// translations exist, or both would be Italian and the comparison would prove nothing. A general
// check over the captions comes first, then a table pins exact wording for chosen widgets.
TEST(ItalianDialogs, ThePrintDialogAndItsPropertiesShowItalianTexts) {
    ScopedPdfFolder folder;
    host::QtHost host;
    host.SetPrinter(host.PdfPrinter());
    RecordingShell shell;
    demo::PrinterForm form(host, shell, QDir::tempPath());
    const DialogTexts english = ReadPrintDialog(host, form);
    const demo::ItalianTranslations translations;
    ASSERT_TRUE(translations.Loaded());
    const DialogTexts italian = ReadPrintDialog(host, form);
    // Covers both readings: opening and cancelling the dialog must leave no message to the user.
    EXPECT_EQ("", shell.Describe());

    ExpectEveryCaptionTranslated(english, italian);

    struct Row {
        const DialogTexts::Texts DialogTexts::*dialog;
        const char* widget;
        const char* text;
    };
    // Keys are those ShownTexts builds: class, blank, object name. A button without a name gives
    // "QPushButton " with its trailing blank, and the second such button gives "QPushButton  #1"
    // with two blanks.
    const std::vector<Row> rows = {
        {&DialogTexts::dialog, "QPrintDialog title", "Stampa"},
        {&DialogTexts::dialog, "QGroupBox printerGroup", "Stampante"},
        {&DialogTexts::dialog, "QPushButton ", "Stampa"},
        {&DialogTexts::dialog, "QPushButton  #1", "Annulla"},
        {&DialogTexts::dialog, "QPushButton properties", "Proprietà"},
        {&DialogTexts::dialog, "QLabel label #1", "Copie:"},
        {&DialogTexts::dialog, "QCheckBox collate", "Fascicola"},
        {&DialogTexts::dialog, "QGroupBox duplex", "Stampa fronte/retro"},
        {&DialogTexts::dialog, "QRadioButton noDuplex", "Disattivata"},
        {&DialogTexts::dialog, "QComboBox printers[0]", "Impaginatore PDF"},
        {&DialogTexts::properties, "QPrintPropertiesDialog title", "Proprietà della stampante"},
        {&DialogTexts::properties, "QGroupBox groupBox_3", "Orientamento"},
        {&DialogTexts::properties, "QRadioButton portrait", "Verticale"},
        {&DialogTexts::properties, "QRadioButton landscape", "Orizzontale"},
        {&DialogTexts::properties, "QTabWidget tabs[2]", "Avanzate"},
        {&DialogTexts::properties, "QComboBox unitCombo[0]", "Millimetri (mm)"},
    };
    for (const Row& row : rows) {
        const auto& texts = italian.*row.dialog;
        const auto found = texts.find(row.widget);
        // Stops the test here, since the next check dereferences the iterator.
        ASSERT_NE(texts.end(), found) << row.widget;
        EXPECT_EQ(row.text, found->second) << row.widget;
    }
}

}  // namespace
}  // namespace impaginatore::testing
