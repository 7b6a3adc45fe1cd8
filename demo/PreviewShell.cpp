#include "demo/PreviewShell.h"

#include "host/desktop/PrintableWindow.h"

namespace impaginatore::demo {

PreviewShell::PreviewShell(Host& host) : host_(host) {}

PreviewShell::~PreviewShell() = default;

std::shared_ptr<Surface> PreviewShell::OpenPreview() {
    // Made anew each time: the printer, its sheet or its orientation may have changed since.
    window_ = std::make_unique<host::PreviewWindow>(*host_.Printer());
    return window_->Page();
}

void PreviewShell::ShowPreview() {
    if (!window_)
        return;
    window_->show();
    window_->raise();
    window_->activateWindow();
}

}  // namespace impaginatore::demo
