// Qt's own dialogs in the window's language: the Print dialog that "Scelta Stampante" opens, and
// its properties, show Italian texts once the program's translations are installed, whatever
// the machine's locale.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <map>
#include <set>

#include "demo/PrinterForm.h"
#include "demo/Translations.h"
#include "host/desktop/QtHost.h"
#include "tests/demo/RecordingShell.h"
#include "tests/host/HostTestSupport.h"

namespace impaginatore::testing {
namespace {

// Whether `widget` shows on `dialog` or on one of its tab pages (only the current page of a
// stack of pages is visible at a time; the others are one click away).
bool Reachable(const QWidget& widget, const QWidget& dialog) {
    for (const QWidget* at = &widget; at != nullptr && at != &dialog; at = at->parentWidget()) {
        if (at->isHidden() && qobject_cast<const QStackedWidget*>(at->parentWidget()) == nullptr)
            return false;
    }
    return true;
}

// Every text a dialog shows, by the widget that shows it ("QLabel lNumCopies", with a number
// after widgets of one class and name), mnemonics left out.
std::map<std::string, std::string> ShownTexts(QWidget& dialog) {
    std::map<std::string, std::string> texts;
    std::map<QString, int> seen;
    const auto add = [&](QWidget* widget, const QString& what, QString text) {
        text.remove(QLatin1Char('&'));
        if (text.trimmed().isEmpty())
            return;
        const QString name = QStringLiteral("%1 %2%3").arg(
            QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), what);
        const int count = seen[name]++;
        const QString key = count == 0 ? name : QStringLiteral("%1 #%2").arg(name).arg(count);
        texts[key.toStdString()] = text.toStdString();
    };
    add(&dialog, QStringLiteral("title"), dialog.windowTitle());
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        if (!Reachable(*widget, dialog))
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            add(widget, {}, label->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            add(widget, {}, button->text());
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            add(widget, {}, group->title());
        } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(widget, QStringLiteral("[%1]").arg(i), tabs->tabText(i));
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < list->count(); ++i)
                add(widget, QStringLiteral("[%1]").arg(i), list->itemText(i));
        }
    }
    return texts;
}

struct DialogTexts {
    using Texts = std::map<std::string, std::string>;
    Texts dialog;      // the Print dialog, its options shown
    Texts properties;  // behind its Properties button
};

// Presses "Scelta Stampante" on a window on the Qt host's PDF printer, reads the Print dialog
// and its properties dialog, and cancels both.
DialogTexts OpenPrintDialog() {
    ScopedPdfFolder folder;
    host::QtHost host;
    host.SetPrinter(host.PdfPrinter());
    RecordingShell shell;
    demo::PrinterForm form(host, shell, QDir::tempPath());
    DialogTexts seen;
    host.QtDialog().SetOnShow([&seen](QPrintDialog& dialog) {
        QTimer::singleShot(0, &dialog, [&seen, &dialog] {
            // The options (copies, range, colour) sit behind the dialog's "Options >>" button.
            for (auto* button : dialog.findChildren<QPushButton*>()) {
                const QString text = button->text().remove(QLatin1Char('&'));
                if (text.endsWith(QStringLiteral(">>")))
                    button->click();
            }
            seen.dialog = ShownTexts(dialog);
            auto* properties = dialog.findChild<QPushButton*>(QStringLiteral("properties"));
            if (properties) {
                QTimer::singleShot(0, &dialog, [&seen] {
                    QWidget* shown = QApplication::activeModalWidget();
                    if (auto* propertiesDialog = qobject_cast<QDialog*>(shown)) {
                        seen.properties = ShownTexts(*propertiesDialog);
                        propertiesDialog->reject();
                    }
                });
                properties->click();
            }
            dialog.reject();
        });
    });
    form.Cm_ScegliStampante->click();
    EXPECT_EQ("", shell.Describe());
    return seen;
}

// Whether a text is one of the dialog's own words (a label, button, group, tab or title), as
// opposed to an entry of a list, where paper and unit names read alike in both languages.
bool IsCaption(const std::string& key) {
    return key.find('[') == std::string::npos || key.rfind("QTabWidget", 0) == 0;
}

TEST(ItalianDialogs, ThePrintDialogAndItsPropertiesShowItalianTexts) {
    const DialogTexts english = OpenPrintDialog();
    const demo::ItalianTranslations translations;
    ASSERT_TRUE(translations.Loaded());
    const DialogTexts italian = OpenPrintDialog();
    ASSERT_FALSE(english.properties.empty()) << "the properties dialog was opened and read";

    // Texts the translation leaves as they are because Italian says them so.
    const std::set<std::string> sameInItalian = {"OK"};
    for (const auto& [english_, italian_] : {std::pair{&english.dialog, &italian.dialog},
                                             std::pair{&english.properties, &italian.properties}}) {
        ASSERT_EQ(english_->size(), italian_->size()) << "the same widgets show a text";
        for (const auto& [key, text] : *english_) {
            if (!IsCaption(key) || sameInItalian.count(text) != 0)
                continue;
            ASSERT_EQ(1u, italian_->count(key)) << key;
            EXPECT_NE(text, italian_->at(key)) << key << " is still English";
        }
    }

    struct Row {
        const DialogTexts::Texts DialogTexts::*dialog;
        const char* widget;
        const char* text;
    };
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
        ASSERT_NE(texts.end(), found) << row.widget;
        EXPECT_EQ(row.text, found->second) << row.widget;
    }
}

}  // namespace
}  // namespace impaginatore::testing
