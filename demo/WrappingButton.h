#pragma once

#include <QPushButton>

namespace impaginatore::demo {

// A push button whose caption wraps onto more lines when it is wider than the button, the way
// the window's taller button shows its long caption on two lines.
class WrappingButton : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace impaginatore::demo
