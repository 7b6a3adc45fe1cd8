#pragma once

#include <QString>

#include <impaginatore/host/desktop/PictureBox.h>

namespace impaginatore::host {

// A top-level window that is itself a printable object: its client area is the picture box, in
// twips, and it keeps what is printed on it like any PictureBox.
class PrintableWindow : public PictureBox {
  public:
    explicit PrintableWindow(const QString& title);
};

}  // namespace impaginatore::host
