/*
 * Turns a parentless picture box into a titled window of its own.
 */
#include "host/desktop/PrintableWindow.h"

namespace impaginatore::host {

PrintableWindow::PrintableWindow(const QString& title) : PictureBox(nullptr) {
    setWindowFlag(Qt::Window);
    setWindowTitle(title);
}

}  // namespace impaginatore::host
