#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "host/CupsPrinter.h"
#include "host/PdfFilePrinter.h"
#include "host/QtPrintDialog.h"
#include "surface/Host.h"

namespace impaginatore::host {

// The host on Qt: the printer collection (every CUPS queue, in CUPS order, then the built-in PDF
// printer), the current printer, the default font and the Print dialog. A QGuiApplication must
// exist for as long as the host does; the Print dialog needs a QApplication.
class QtHost : public Host {
  public:
    // The current printer is CUPS's default queue when there is one, else the PDF printer.
    QtHost();

    // The current printer; the first call, unless a printer was set before, picks the default.
    std::shared_ptr<Surface> Printer() override;
    // Raises HostError(InvalidArgument) for a null printer.
    void SetPrinter(std::shared_ptr<Surface> printer) override;
    // Reads the queues again. A queue seen before keeps its object (and its settings).
    std::vector<std::shared_ptr<Surface>> Printers() override;
    // Liberation Sans, 10 points.
    std::shared_ptr<StdFont> NewStdFont() override;
    // Qt's Print dialog over this host's printers.
    PrintDialogPlatform* PrintDialog() override { return &dialog_; }
    QtPrintDialog& QtDialog() { return dialog_; }

    const std::shared_ptr<PdfFilePrinter>& PdfPrinter() const { return pdf_; }
    // The name given to every printer's jobs; the application's name when it has one.
    void SetJobName(const QString& name);

  private:
    void RefreshQueues();

    QString jobName_;
    std::shared_ptr<PdfFilePrinter> pdf_;
    std::vector<std::shared_ptr<CupsPrinter>> queues_;
    std::shared_ptr<Surface> current_;  // nothing until chosen or set
    QtPrintDialog dialog_{*this};
};

}  // namespace impaginatore::host
