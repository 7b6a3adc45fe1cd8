#pragma once

#include <QScrollArea>
#include <QString>
#include <memory>

#include "host/desktop/PictureBox.h"

namespace impaginatore::host {

// A top-level window that is itself a printable object: its client area is the picture box, in
// twips, and it keeps what is printed on it like any PictureBox.
class PrintableWindow : public PictureBox {
  public:
    explicit PrintableWindow(const QString& title);
};

// A print preview: a scrollable picture box the size of a printer's printable area, so that what
// the engine prints on Page() lands where it would on that printer's sheet. The window does not
// follow later changes of the printer's sheet or orientation: open a new one.
class PreviewWindow : public QScrollArea {
  public:
    static constexpr const char* kTitle = "Anteprima di stampa";

    // `printer` gives the page size (its ScaleWidth and ScaleHeight, in twips).
    explicit PreviewWindow(const Surface& printer, QWidget* parent = nullptr);
    // Takes the page back from the scroll area, which would delete it: the page is owned by its
    // shared pointers, and may outlive the window in the engine.
    ~PreviewWindow() override;

    const std::shared_ptr<PictureBox>& Page() const { return page_; }

  private:
    std::shared_ptr<PictureBox> page_;
};

}  // namespace impaginatore::host
