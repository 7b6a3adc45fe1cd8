#pragma once

#include <QString>
#include <memory>
#include <vector>

#include <impaginatore/host/desktop/ApplicationPrinter.h>
#include <impaginatore/host/desktop/CupsPrinter.h>
#include <impaginatore/host/desktop/QtPrintDialog.h>
#include <impaginatore/host/desktop/UnreachableServerPrinter.h>
#include <impaginatore/host/printing/PdfFilePrinter.h>
#include <impaginatore/surface/Host.h>

namespace impaginatore::host {

// The host on Qt: the printer collection (every CUPS queue, in CUPS order, then the built-in PDF
// printer), the current printer, the default font and the Print dialog. A QGuiApplication must
// exist for as long as the host does; the Print dialog needs a QApplication.
//
// The queues are read with the time limit of ServerWaits.h. When they cannot be read from a
// server that is there or was configured (CUPS_SERVER, client.conf, cupsSetServer), an
// UnreachableServerPrinter stands for the server's default queue, and printing on it fails with
// the device error naming the server. With no CUPS at all (nothing configured, no server at the
// local default, or no libcups) the PDF printer is the whole collection.
class QtHost : public Host {
  public:
    // The current printer is CUPS's default queue when there is one, the UnreachableServerPrinter
    // when the queues cannot be read, else the PDF printer.
    QtHost();

    // The current printer; the first call, unless a printer was set before, picks the default.
    std::shared_ptr<Surface> Printer() override;
    // Raises HostError(InvalidArgument) for a null printer.
    void SetPrinter(std::shared_ptr<Surface> printer) override;
    // Reads the queues again. A queue seen before keeps its object (and its settings). When
    // they cannot be read, the UnreachableServerPrinter and the PDF printer; once they can be
    // read again, a current UnreachableServerPrinter gives way to the default.
    std::vector<std::shared_ptr<Surface>> Printers() override;
    // Why the queues could not be read the last time; empty when they were, or there is no CUPS.
    const std::string& QueuesProblem() const { return queuesProblem_; }
    // Liberation Sans, 10 points.
    std::shared_ptr<StdFont> NewStdFont() override;
    // Qt's Print dialog over this host's printers.
    PrintDialogPlatform* PrintDialog() override { return &dialog_; }
    QtPrintDialog& QtDialog() { return dialog_; }

    const std::shared_ptr<PdfFilePrinter>& PdfPrinter() const { return pdf_; }
    // A printer over the application's own QPrinter (ApplicationPrinter: where it prints, what
    // it reads from the QPrinter and when); jobs without the QPrinter's document name take this
    // host's job name as it is now. It is not a member of Printers(): make it current with
    // SetPrinter(host.WrapPrinter(qprinter)), for every engine on this host, until another
    // printer is set or the Print dialog chooses one, or hand it to one engine through an
    // OwnPrinterHost. The QPrinter stays the application's and must outlive the printer
    // returned and every use of it.
    std::shared_ptr<ApplicationPrinter> WrapPrinter(QPrinter& printer) const;
    // The name given to every printer's jobs; the application's name when it has one.
    void SetJobName(const QString& name);

  private:
    void RefreshQueues();
    // The printer a host starts on, after RefreshQueues.
    std::shared_ptr<Surface> DefaultPrinter() const;

    QString jobName_;
    std::shared_ptr<PdfFilePrinter> pdf_;
    std::vector<std::shared_ptr<CupsPrinter>> queues_;
    std::string defaultQueue_;  // CUPS's default, as last read
    std::string queuesProblem_;
    std::shared_ptr<UnreachableServerPrinter> unreachable_;  // made when first needed
    std::shared_ptr<Surface> current_;                       // nothing until chosen or set
    QtPrintDialog dialog_{*this};
};

}  // namespace impaginatore::host
