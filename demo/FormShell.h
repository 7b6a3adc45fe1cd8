#pragma once

// What the window asks of the desktop besides the engine's host: its modal message boxes and
// the preview of a print command. Tests give the window a recording shell, so no test blocks on
// a modal box.

#include <QString>
#include <functional>

#include "demo/ErrorReport.h"
#include "surface/Host.h"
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

    // The engine calls of a print command, made on the host's current printer (the host's
    // PrintJob): run on a preview first, and on the printer when the user prints from it.
    using PrintJob = std::function<void(Host& host)>;

    // Previews `job` over `owner`: runs it with a stand-in for `host`'s current printer as the
    // current printer, whose pages break where that printer's would, nothing reaching the
    // printer, and shows the pages with a button that runs `job` on the printer itself. The
    // printer is current again afterwards. An error the job raises, on the preview or on the
    // printer, reaches the caller. False, and `job` not run, when this desktop has no preview.
    virtual bool Preview(QWidget* owner, Host& host, const PrintJob& job) = 0;
};

// The shell of the running program: Qt message boxes, and no preview unless a subclass brings
// the host's paged preview.
class MessageBoxShell : public FormShell {
  public:
    void ShowFailure(QWidget* owner, const QString& title, const QString& text,
                     const ErrorReport& error) override;
    void ShowWarning(QWidget* owner, const QString& title, const QString& text) override;
    bool Preview(QWidget*, Host&, const PrintJob&) override { return false; }
};

}  // namespace impaginatore::demo
