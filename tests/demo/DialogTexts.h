#pragma once

// Reading what Qt's Print dialog and its properties dialog show, widget by widget, for the tests
// of the window's Italian dialogs (on the built-in PDF printer and on CUPS queues).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "demo/PrinterForm.h"
#include "host/desktop/QtHost.h"

namespace impaginatore::testing {

// Whether `widget` shows on `dialog` or on one of its tab pages (only the current page of a
// stack of pages is visible at a time; the others are one click away).
// Widgets named in `leftOut`, and all they hold, do not count.
inline bool Reachable(const QWidget& widget, const QWidget& dialog, const QStringList& leftOut) {
    for (const QWidget* at = &widget; at != nullptr && at != &dialog; at = at->parentWidget()) {
        if (at->isHidden() && qobject_cast<const QStackedWidget*>(at->parentWidget()) == nullptr)
            return false;
        if (!at->objectName().isEmpty() && leftOut.contains(at->objectName()))
            return false;
    }
    return true;
}

// Every text a dialog shows, by the widget that shows it ("QLabel lNumCopies", with a number
// after widgets of one class and name), mnemonics left out.
inline std::map<std::string, std::string> ShownTexts(QWidget& dialog, const QStringList& leftOut) {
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
        if (!Reachable(*widget, dialog, leftOut))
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

// Presses "Scelta Stampante" on `form`, a window on `host`, reads the Print dialog (its options
// shown) and its properties dialog, and cancels both. Widgets named in `leftOut` do not count.
inline DialogTexts ReadPrintDialog(host::QtHost& host, demo::PrinterForm& form,
                                   const QStringList& leftOut = {}) {
    DialogTexts seen;
    host.QtDialog().SetOnShow([&seen, leftOut](QPrintDialog& dialog) {
        QTimer::singleShot(0, &dialog, [&seen, &dialog, leftOut] {
            // The options (copies, range, colour) sit behind the dialog's "Options >>" button.
            for (auto* button : dialog.findChildren<QPushButton*>()) {
                const QString text = button->text().remove(QLatin1Char('&'));
                if (text.endsWith(QStringLiteral(">>")))
                    button->click();
            }
            seen.dialog = ShownTexts(dialog, leftOut);
            auto* properties = dialog.findChild<QPushButton*>(QStringLiteral("properties"));
            if (properties) {
                QTimer::singleShot(0, &dialog, [&seen, leftOut] {
                    QWidget* shown = QApplication::activeModalWidget();
                    if (auto* propertiesDialog = qobject_cast<QDialog*>(shown)) {
                        seen.properties = ShownTexts(*propertiesDialog, leftOut);
                        propertiesDialog->reject();
                    }
                });
                properties->click();
            }
            dialog.reject();
        });
    });
    form.Cm_ScegliStampante->click();
    host.QtDialog().SetOnShow(nullptr);
    return seen;
}

// Whether a text is one of the dialog's own words (a label, button, group, tab or title), as
// opposed to an entry of a list, where paper and unit names read alike in both languages.
inline bool IsCaption(const std::string& key) {
    return key.find('[') == std::string::npos || key.rfind("QTabWidget", 0) == 0;
}

// Every caption of `english` reads otherwise in `italian`, but for the few that Italian says
// alike; the same widgets show a text in both.
inline void ExpectEveryCaptionTranslated(const DialogTexts& english, const DialogTexts& italian) {
    ASSERT_FALSE(english.properties.empty()) << "the properties dialog was opened and read";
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
}

}  // namespace impaginatore::testing
