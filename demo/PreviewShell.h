#pragma once

// The running program's shell: Qt message boxes, and the host's paged preview for "Anteprima".

#include <memory>

#include "demo/FormShell.h"

namespace impaginatore::host {
class PreviewPrinter;
class PreviewWindow;
}  // namespace impaginatore::host

namespace impaginatore::demo {

class PreviewShell : public MessageBoxShell {
  public:
    PreviewShell();
    ~PreviewShell() override;

    // A new stand-in for `printer` whose pages are picture boxes of that printer's printable
    // area, made anew each time since the printer, its sheet or its orientation may have changed.
    // The previous preview window closes.
    std::shared_ptr<Surface> OpenPreview(const std::shared_ptr<Surface>& printer) override;
    // A window with every page of the preview opened last.
    void ShowPreview() override;

    const host::PreviewWindow* Window() const { return window_.get(); }

  private:
    std::shared_ptr<host::PreviewPrinter> preview_;
    std::unique_ptr<host::PreviewWindow> window_;
};

}  // namespace impaginatore::demo
