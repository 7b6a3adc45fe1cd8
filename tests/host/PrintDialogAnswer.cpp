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
    return parent.findChild<T*>(QString::fromLatin1(name));
}

// Whether the dialog shows the widget `name`, enabled, once the part of the dialog that holds it
// is open (the copies and page range sit in a part that opens with the Options button).
bool Offers(QPrintDialog& dialog, const char* name) {
    QWidget* widget = Child<QWidget>(dialog, name);
    if (widget == nullptr)
        return false;
    QWidget* part = widget;
    while (part->parentWidget() != nullptr && part->parentWidget() != &dialog)
        part = part->parentWidget();
    return widget->isVisibleTo(part) && widget->isEnabled();
}

}  // namespace

void AnswerNextDialog(host::QtHost& host, const Answer& answer, Offered& offered) {
    host.QtDialog().SetOnShow([answer, &offered](QPrintDialog& dialog) {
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
            printers->setCurrentIndex(index);
            copies->setValue(answer.copies);
            // Read after the choice: a change of printer must not bring hidden parts back.
            offered.selectionOffered = Offers(dialog, "printSelection");
            offered.pageRangeOffered = Offers(dialog, "printRange");
            offered.fileNameShown = Offers(dialog, "filename");
            offered.answered = true;

            const auto close = [answer, &dialog] {
                if (answer.accept)
                    dialog.accept();
                else
                    dialog.reject();
            };
            if (!answer.landscape) {
                close();
                return;
            }
            // Orientation sits in the Properties dialog, which runs modally in its own loop.
            QTimer::singleShot(0, &dialog, [&dialog, close] {
                for (QDialog* sub : dialog.findChildren<QDialog*>()) {
                    if (!sub->isVisible())
                        continue;
                    if (auto* landscape = Child<QAbstractButton>(*sub, "landscape"))
                        landscape->click();
                    else
                        ADD_FAILURE() << "the Properties dialog has no landscape button";
                    sub->accept();
                }
                QTimer::singleShot(0, &dialog, close);
            });
            properties->click();
        });
    });
}

}  // namespace impaginatore::testing
