#pragma once

// The running program's shell for the window tests: the host's paged preview for "Anteprima",
// and message boxes answered at once (their texts recorded), so no test blocks on one.

#include <QString>
#include <string>

#include "demo/PreviewShell.h"

namespace impaginatore::testing {

class AnsweredPreviewShell : public demo::PreviewShell {
  public:
    void ShowFailure(QWidget*, const QString&, const QString& text,
                     const demo::ErrorReport&) override {
        messages += text.toStdString() + "\n";
    }
    void ShowWarning(QWidget*, const QString&, const QString& text) override {
        messages += text.toStdString() + "\n";
    }
    std::string messages;  // one shown text a line
};

}  // namespace impaginatore::testing
