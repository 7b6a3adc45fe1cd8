#pragma once

// The host as the tool sees it: the engine's host, with the built-in PDF printer at hand, the
// job's name for every printer, and what to say once a job is delivered. Two of them: one with
// the PDF printer alone, for a job written to a file, and the Qt host with its CUPS queues,
// which lives in the tool's printing module (PrinterModule.h).

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "host/printing/FontConversion.h"
#include "host/printing/PdfFilePrinter.h"
#include "surface/Host.h"

namespace impaginatore::cli {

class ToolHost : public Host {
  public:
    virtual const std::shared_ptr<host::PdfFilePrinter>& PdfPrinter() const = 0;
    // The name given to every printer's jobs.
    virtual void SetJobName(const QString& name) = 0;
    // What the tool says on success, or an empty string: the job number of a CUPS queue.
    virtual std::string DeliveryNote(const Surface& printer) const = 0;
    // Why the printer collection lacks the CUPS queues (their server cannot be reached, did not
    // answer, or the wait was interrupted), as the last reading found; empty when it does not.
    virtual std::string QueuesProblem() const = 0;
};

// The built-in PDF printer and nothing else: no CUPS, no Print dialog.
class PdfOnlyHost : public ToolHost {
  public:
    PdfOnlyHost() : pdf_(std::make_shared<host::PdfFilePrinter>()) {}

    std::shared_ptr<Surface> Printer() override { return pdf_; }
    void SetPrinter(std::shared_ptr<Surface>) override {}  // the collection is the PDF printer
    std::vector<std::shared_ptr<Surface>> Printers() override { return {pdf_}; }
    std::shared_ptr<StdFont> NewStdFont() override { return host::NewDefaultStdFont(); }

    const std::shared_ptr<host::PdfFilePrinter>& PdfPrinter() const override { return pdf_; }
    void SetJobName(const QString& name) override { pdf_->SetJobName(name); }
    std::string DeliveryNote(const Surface&) const override { return {}; }
    std::string QueuesProblem() const override { return {}; }

  private:
    std::shared_ptr<host::PdfFilePrinter> pdf_;
};

}  // namespace impaginatore::cli
