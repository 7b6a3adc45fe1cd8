#pragma once

// The running program's shell for the window tests: the host's preview dialog for "Anteprima",
// answered by the test once it is shown, and message boxes answered at once (their texts
// recorded), so no test blocks on either.

#include <QString>
#include <QTimer>
#include <functional>
#include <string>

#include "demo/PreviewShell.h"
#include "host/desktop/PreviewDialog.h"

namespace impaginatore::testing {

class AnsweredPreviewShell : public demo::PreviewShell {
  public:
    void ShowFailure(QWidget*, const QString&, const QString& text,
                     const demo::ErrorReport& error) override {
        messages += text.toStdString();
        if (!error.detail.isEmpty())
            messages += " [" + error.detail.toStdString() + "]";
        messages += "\n";
    }
    void ShowWarning(QWidget*, const QString&, const QString& text) override {
        messages += text.toStdString() + "\n";
    }

    std::string messages;  // one shown text a line, with its detail in brackets
    // What the user does with the dialog once it is shown; a dialog still open afterwards is
    // closed.
    std::function<void(host::PreviewDialog&)> answer;
    int dialogsShown = 0;

  protected:
    void Run(host::PreviewDialog& dialog) override {
        QTimer::singleShot(0, &dialog, [this, &dialog] {
            ++dialogsShown;
            if (answer)
                answer(dialog);
            if (dialog.isVisible())
                dialog.reject();
        });
        PreviewShell::Run(dialog);
    }
};

}  // namespace impaginatore::testing
