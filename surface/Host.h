#pragma once

#include <memory>
#include <vector>

#include <impaginatore/surface/PrintDialogPlatform.h>
#include <impaginatore/surface/StdFont.h>
#include <impaginatore/surface/Surface.h>

namespace impaginatore {

// What the host runtime supplies beyond the surfaces themselves: the printers and default
// fonts. The engine receives a Host in its constructor and keeps a reference to it; the host
// outlives every engine made on it.
class Host {
  public:
    virtual ~Host() = default;

    // The current printer, readable at any time. Replaced for the whole program by SetPrinter.
    virtual std::shared_ptr<Surface> Printer() = 0;
    // Makes `printer`, a member of Printers(), the current printer.
    virtual void SetPrinter(std::shared_ptr<Surface> printer) = 0;
    // The printer collection, in the host's order.
    virtual std::vector<std::shared_ptr<Surface>> Printers() = 0;

    // A new standard font object with the host's default attributes.
    virtual std::shared_ptr<StdFont> NewStdFont() = 0;

    // The platform's Print dialog, owned by the host; nullptr when the host has none, and then
    // the engine's ChoosePrinterOptions raises HostError(MemberNotSupported).
    virtual PrintDialogPlatform* PrintDialog() { return nullptr; }
};

}  // namespace impaginatore
