#pragma once

// What the window asks of the desktop besides the engine's host: its modal message boxes and
// the preview the text is printed on. Tests give the window a recording shell, so no
// test blocks on a modal box.

#include <QString>

#include "demo/ErrorReport.h"
#include "surface/Surface.h"

class QWidget;

namespace impaginatore::demo {

class FormShell {
  public:
    virtual ~FormShell() = default;

    // A modal message with the critical icon and an OK button, over `owner`. `error` is empty,
    // or tells what went wrong: its sentence under the text, and its detail (the host's own
    // words) behind a "Mostra dettagli" button beside OK.
    virtual void ShowFailure(QWidget* owner, const QString& title, const QString& text,
                             const ErrorReport& error) = 0;
    // A modal warning with a single OK button, for input the user has to correct.
    virtual void ShowWarning(QWidget* owner, const QString& title, const QString& text) = 0;

    // A preview of `printer`: a stand-in that the engine prints on as on that printer, whose
    // pages break where that printer's would, and nothing reaches the printer; null when this
    // desktop has none. ShowPreview brings its pages to the user once the text is on them.
    virtual std::shared_ptr<Surface> OpenPreview(const std::shared_ptr<Surface>& printer) = 0;
    virtual void ShowPreview() = 0;
};

// The shell of the running program: Qt message boxes, and no preview unless a subclass brings
// the host's paged preview.
class MessageBoxShell : public FormShell {
  public:
    void ShowFailure(QWidget* owner, const QString& title, const QString& text,
                     const ErrorReport& error) override;
    void ShowWarning(QWidget* owner, const QString& title, const QString& text) override;
    std::shared_ptr<Surface> OpenPreview(const std::shared_ptr<Surface>&) override {
        return nullptr;
    }
    void ShowPreview() override {}
};

}  // namespace impaginatore::demo
