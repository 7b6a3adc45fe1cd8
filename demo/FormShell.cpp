#include "demo/FormShell.h"

#include <QMessageBox>

namespace impaginatore::demo {

void MessageBoxShell::ShowFailure(QWidget* owner, const QString& title, const QString& text,
                                  const QString& detail) {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, owner);
    if (!detail.isEmpty())
        box.setInformativeText(detail);
    box.exec();
}

void MessageBoxShell::ShowWarning(QWidget* owner, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, owner);
    box.exec();
}

}  // namespace impaginatore::demo
