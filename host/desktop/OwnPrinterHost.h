#pragma once

#include <memory>
#include <vector>

#include <impaginatore/surface/Host.h>
#include <impaginatore/surface/HostError.h>

namespace impaginatore::host {

// A host for the engines that are to print on a printer of their own (an application's QPrinter
// wrapped by QtHost::WrapPrinter, say) while the program's current printer stays as it is: its
// current printer is its own, and everything else (the collection, the default font, the Print
// dialog) is the host's it was made on. An engine made on it prints on that printer; engines
// on the host go on printing on the host's current printer.
//
// The host it was made on must outlive it, and it must outlive its engines. A printer chosen in
// the Print dialog by an engine on it becomes its current printer, not the host's; the dialog
// opens on the host's current printer.
class OwnPrinterHost : public Host {
  public:
    // Raises HostError(InvalidArgument) for a null printer.
    OwnPrinterHost(Host& host, std::shared_ptr<Surface> printer) : host_(host) {
        SetPrinter(std::move(printer));
    }

    std::shared_ptr<Surface> Printer() override { return printer_; }
    // Raises HostError(InvalidArgument) for a null printer; the host's current printer is not
    // touched.
    void SetPrinter(std::shared_ptr<Surface> printer) override {
        if (!printer)
            throw HostError(ErrorCode::InvalidArgument, "the current printer cannot be nothing");
        printer_ = std::move(printer);
    }
    std::vector<std::shared_ptr<Surface>> Printers() override { return host_.Printers(); }
    std::shared_ptr<StdFont> NewStdFont() override { return host_.NewStdFont(); }
    PrintDialogPlatform* PrintDialog() override { return host_.PrintDialog(); }

  private:
    Host& host_;
    std::shared_ptr<Surface> printer_;
};

}  // namespace impaginatore::host
