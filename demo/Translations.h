#pragma once

// The Italian texts of Qt's own dialogs and boxes (the Print dialog and its properties, the
// message boxes' buttons), so that they speak the window's language whatever the user's locale.
// Debian packages no Qt 6 translations: Qt 5's qtbase_it.qm, whose contexts Qt 6 still uses, is
// compiled into the program, and the program's own impaginatore_qt_it.ts adds what Qt 6 shows
// that it lacks and overrides the few texts the window words differently.

#include <QTranslator>

class QCoreApplication;

namespace impaginatore::demo {

// Installs both translations on the application for as long as this object lives (the
// program's own first in line). Make it once the application exists and before the widgets.
class ItalianTranslations {
  public:
    ItalianTranslations();
    ~ItalianTranslations();
    ItalianTranslations(const ItalianTranslations&) = delete;
    ItalianTranslations& operator=(const ItalianTranslations&) = delete;

    // Whether both files were found and loaded (they are compiled in, so only a broken build
    // lacks them).
    bool Loaded() const { return qtLoaded_ && ownLoaded_; }

  private:
    QTranslator qt_;
    QTranslator own_;
    bool qtLoaded_ = false;
    bool ownLoaded_ = false;
};

}  // namespace impaginatore::demo
