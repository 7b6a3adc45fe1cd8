#pragma once

// Small helpers shared by the host tests.

#include <QByteArray>
#include <QTemporaryDir>
#include <string>

#include "host/printing/PdfFilePrinter.h"

namespace impaginatore::testing {

// Points the built-in PDF printer at a fresh temporary folder while it lives.
class ScopedPdfFolder {
  public:
    ScopedPdfFolder() : previous_(qgetenv(host::PdfFilePrinter::kFolderVariable)) {
        qputenv(host::PdfFilePrinter::kFolderVariable, QFile::encodeName(dir_.path()));
    }
    ~ScopedPdfFolder() { qputenv(host::PdfFilePrinter::kFolderVariable, previous_); }
    QString Path() const { return dir_.path(); }
    // Points the printer somewhere else (a folder that cannot be made, say) until destruction.
    void Redirect(const QString& path) const {
        qputenv(host::PdfFilePrinter::kFolderVariable, QFile::encodeName(path));
    }

  private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

// A twip length in points, as a PDF measures it.
constexpr double Points(double twips) {
    return twips / 20.0;
}

// How far a position read back from a PDF may lie from where it was drawn, in points.
constexpr double kPositionTolerance = 0.05;

}  // namespace impaginatore::testing
