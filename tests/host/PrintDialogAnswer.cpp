/*
 * Plays the user in a modal Qt print dialog through a chain of zero-time timers, each run by
 * whichever event loop is active at that moment. The show hook only queues the first step, which
 * records what is offered and makes the choices. That step either closes the dialog itself or
 * queues a second one for the Properties dialog, which in turn queues the closing. Widgets are
 * found by object name, and a missing one becomes a test failure while the dialog still closes, so
 * the test does not hang.
 */
#include "tests/host/PrintDialogAnswer.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QPrintDialog>
#include <QSpinBox>
#include <QTimer>

namespace impaginatore::testing {

namespace {
template <typename T>
T* Child(QObject& parent, const char* name) {
    // The search is recursive, and the result is null when the name is absent or belongs to a
    // widget of another type.
    return parent.findChild<T*>(QString::fromLatin1(name));
}

// Whether the dialog shows the widget `name`, enabled, once the part of the dialog that holds it
// is open (the copies and page range sit in a part that opens with the Options button).
bool Offers(QPrintDialog& dialog, const char* name) {
    QWidget* widget = Child<QWidget>(dialog, name);
    if (widget == nullptr)
        return false;
    // Climbs to the ancestor directly under the dialog. Visibility is then judged relative to that
    // part, so a collapsed part does not count as hiding the widget, while a widget hidden on its
    // own does.
    QWidget* part = widget;
    while (part->parentWidget() != nullptr && part->parentWidget() != &dialog)
        part = part->parentWidget();
    return widget->isVisibleTo(part) && widget->isEnabled();
}

}  // namespace

void AnswerNextDialog(host::QtHost& host, const Answer& answer, Offered& offered) {
    host.QtDialog().SetOnShow([answer, &offered](QPrintDialog& dialog) {
        // With the dialog as context object, the timer is dropped if the dialog is destroyed
        // first.
        QTimer::singleShot(0, &dialog, [answer, &offered, &dialog] {
            auto* printers = Child<QComboBox>(dialog, "printers");
            auto* copies = Child<QSpinBox>(dialog, "copies");
            auto* properties = Child<QAbstractButton>(dialog, "properties");
            if (!printers || !copies || !properties) {
                ADD_FAILURE() << "the dialog lacks its printer list, copies or properties";
                dialog.reject();
                return;
            }
            offered.preselected = printers->currentText().toStdString();
            for (int i = 0; i < printers->count(); ++i) {
                if (!printers->itemText(i).isEmpty())
                    offered.printers.push_back(printers->itemText(i).toStdString());
            }
            const int index = printers->findText(QString::fromStdString(answer.printer));
            EXPECT_GE(index, 0) << answer.printer << " is not offered";
            // With no match the index is -1, which clears the selection; the failure is recorded
            // and the run goes on to the closing.
            printers->setCurrentIndex(index);
            copies->setValue(answer.copies);
            const auto click = [&dialog](const std::string& name) {
                if (name.empty())
                    return;
                if (auto* button = Child<QAbstractButton>(dialog, name.c_str()))
                    button->click();
                else
                    ADD_FAILURE() << "the dialog has no button " << name;
            };
            click(answer.sides);
            click(answer.colour);
            // Tests whether a choice was given, not its value: a given false unticks the box.
            if (answer.collate) {
                if (auto* collate = Child<QAbstractButton>(dialog, "collate"))
                    collate->setChecked(*answer.collate);
                else
                    ADD_FAILURE() << "the dialog has no collate box";
            }
            if (answer.range) {
                auto* from = Child<QSpinBox>(dialog, "from");
                auto* to = Child<QSpinBox>(dialog, "to");
                click("printRange");
                if (from && to) {
                    // The end is set before the start: from fields at 1 and 1, a range of 2-3
                    // passes through 1-3, not through 2-1.
                    to->setValue(answer.range->second);
                    from->setValue(answer.range->first);
                } else {
                    ADD_FAILURE() << "the dialog has no page range";
                }
            }
            // Read after the choice: a change of printer must not bring hidden parts back.
            offered.selectionOffered = Offers(dialog, "printSelection");
            offered.pageRangeOffered = Offers(dialog, "printRange");
            offered.fileNameShown = Offers(dialog, "filename");
            offered.answered = true;

            // Holds its own copy of the answer, because it may run from a timer after this step
            // has returned.
            const auto close = [answer, &dialog] {
                if (answer.accept)
                    dialog.accept();
                else
                    dialog.reject();
            };
            if (!answer.landscape && answer.pageSize.empty()) {
                close();
                return;
            }
            // Orientation and page size sit in the Properties dialog, which runs modally in its
            // own loop.
            QTimer::singleShot(0, &dialog, [&dialog, close, answer] {
                for (QDialog* sub : dialog.findChildren<QDialog*>()) {
                    if (!sub->isVisible())
                        continue;
                    auto* landscape = Child<QAbstractButton>(*sub, "landscape");
                    if (answer.landscape && landscape)
                        landscape->click();
                    else if (answer.landscape)
                        ADD_FAILURE() << "the Properties dialog has no landscape button";
                    if (!answer.pageSize.empty()) {
                        auto* sizes = Child<QComboBox>(*sub, "pageSizeCombo");
                        // A missing list and a missing entry both give -1, so one check reports
                        // either.
                        const int entry =
                            sizes ? sizes->findText(QString::fromStdString(answer.pageSize),
                                                    Qt::MatchContains)
                                  : -1;
                        if (entry >= 0)
                            sizes->setCurrentIndex(entry);
                        else
                            ADD_FAILURE() << "the Properties dialog offers no " << answer.pageSize;
                    }
                    sub->accept();
                }
                // Closing waits for another timer, so that the Properties dialog can finish before
                // its parent closes.
                QTimer::singleShot(0, &dialog, close);
            });
            // This blocks while Properties is open, so the timer that answers it has to be queued
            // beforehand.
            properties->click();
        });
    });
}

}  // namespace impaginatore::testing
