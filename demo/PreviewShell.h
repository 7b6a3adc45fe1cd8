#pragma once

// The running program's shell: Qt message boxes, and the host's preview window for "Anteprima".

#include <memory>

#include "demo/FormShell.h"
#include "surface/Host.h"

namespace impaginatore::host {
class PreviewWindow;
}

namespace impaginatore::demo {

class PreviewShell : public MessageBoxShell {
  public:
    explicit PreviewShell(Host& host);
    ~PreviewShell() override;

    // A new preview window the size of the current printer's printable area, so the page shows
    // the lines as that printer will break them. The previous preview window closes.
    std::shared_ptr<Surface> OpenPreview() override;
    void ShowPreview() override;

    const host::PreviewWindow* Window() const { return window_.get(); }

  private:
    Host& host_;
    std::unique_ptr<host::PreviewWindow> window_;
};

}  // namespace impaginatore::demo
