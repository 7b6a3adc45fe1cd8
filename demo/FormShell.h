#pragma once

// What the window asks of the desktop besides the engine's host: its modal message boxes and
// the on-screen object the preview prints on. Tests give the window a recording shell, so no
// test blocks on a modal box.

#include <QString>

#include "surface/Surface.h"

class QWidget;

namespace impaginatore::demo {

class FormShell {
  public:
    virtual ~FormShell() = default;

    // A modal message with the critical icon and a single OK button, over `owner`. `detail` is
    // empty or says what went wrong underneath.
    virtual void ShowFailure(QWidget* owner, const QString& title, const QString& text,
                             const QString& detail) = 0;
    // A modal warning with a single OK button, for input the user has to correct.
    virtual void ShowWarning(QWidget* owner, const QString& title, const QString& text) = 0;

    // The on-screen object for a preview, emptied and ready to be printed on; null when this
    // desktop has none. ShowPreview brings it to the user once the text is on it.
    virtual std::shared_ptr<Surface> OpenPreview() = 0;
    virtual void ShowPreview() = 0;
};

// The shell of the running program: Qt message boxes, and no preview unless a subclass brings
// the host's preview window.
class MessageBoxShell : public FormShell {
  public:
    void ShowFailure(QWidget* owner, const QString& title, const QString& text,
                     const QString& detail) override;
    void ShowWarning(QWidget* owner, const QString& title, const QString& text) override;
    std::shared_ptr<Surface> OpenPreview() override { return nullptr; }
    void ShowPreview() override {}
};

}  // namespace impaginatore::demo
