#pragma once

// The running program's shell: Qt message boxes, and the host's print preview dialog for
// "Anteprima", in Italian as the window's other texts.

#include "demo/FormShell.h"

namespace impaginatore::host {
class PreviewDialog;
struct PreviewTexts;
}  // namespace impaginatore::host

namespace impaginatore::demo {

class PreviewShell : public MessageBoxShell {
  public:
    // The job laid out on a new stand-in for the host's current printer (made anew each time,
    // since the printer, its sheet or its orientation may have changed), in the host's preview
    // dialog over `owner`, shown modally; its "Stampa" button prints the job on the printer and
    // closes it. An error the printer raises then is raised here, once the dialog is closed.
    bool Preview(QWidget* owner, Host& host, const PrintJob& job) override;

    // The dialog's texts.
    static host::PreviewTexts Texts();

  protected:
    // Shows the dialog until the user closes it or prints, raising what printing raised. Tests
    // answer the dialog here instead of a user.
    virtual void Run(host::PreviewDialog& dialog);
};

}  // namespace impaginatore::demo
