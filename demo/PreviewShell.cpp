#include "demo/PreviewShell.h"

#include "host/desktop/PagedPreview.h"

namespace impaginatore::demo {

PreviewShell::PreviewShell() = default;

PreviewShell::~PreviewShell() = default;

std::shared_ptr<Surface> PreviewShell::OpenPreview(const std::shared_ptr<Surface>& printer) {
    window_.reset();
    preview_ = std::make_shared<host::PreviewPrinter>(printer);
    return preview_;
}

void PreviewShell::ShowPreview() {
    if (!preview_)
        return;
    window_ = std::make_unique<host::PreviewWindow>(*preview_);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

}  // namespace impaginatore::demo
