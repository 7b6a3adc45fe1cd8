#include "demo/FormShell.h"

#include <QMessageBox>

namespace impaginatore::demo {

void MessageBoxShell::ShowFailure(QWidget* owner, const QString& title, const QString& text,
                                  const ErrorReport& error) {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, owner);
    if (!error.sentence.isEmpty())
        box.setInformativeText(error.sentence);
    // The detail is in the host's words, English: out of sight until asked for.
    if (!error.detail.isEmpty())
        box.setDetailedText(error.detail);
    box.exec();
}

void MessageBoxShell::ShowWarning(QWidget* owner, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, owner);
    box.exec();
}

}  // namespace impaginatore::demo
