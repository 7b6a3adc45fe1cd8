#pragma once

// A host for engine tests: a collection of fake printers, a current printer, and default fonts
// that can be told apart from the printers' own.

#include <memory>
#include <vector>

#include "surface/Host.h"
#include "tests/support/RecordingSurface.h"

namespace impaginatore::testing {

// An A4 sheet's printable area in twips, close to what a real printer reports.
constexpr float kPrinterWidth = 11906;
constexpr float kPrinterHeight = 16838;

class FakeHost : public Host {
  public:
    // One printer, "Fake Printer", with its own font "Printer Font" 10 pt, copies 1, colour 0.
    FakeHost();

    std::shared_ptr<Surface> Printer() override { return current_; }
    void SetPrinter(std::shared_ptr<Surface> printer) override { current_ = std::move(printer); }
    std::vector<std::shared_ptr<Surface>> Printers() override;
    std::shared_ptr<StdFont> NewStdFont() override;
    // None until a test gives one; the host does not own it.
    PrintDialogPlatform* PrintDialog() override { return dialog_; }
    void SetPrintDialog(PrintDialogPlatform* dialog) { dialog_ = dialog; }

    // Adds a printer to the collection and returns it; the first one stays current.
    std::shared_ptr<FakePrinter> AddPrinter(const std::string& name);
    std::shared_ptr<FakePrinter> FirstPrinter() const { return printers_.front(); }
    // The current printer as the fake type (every printer of this host is one).
    FakePrinter& CurrentPrinter() const;
    int FontsCreated() const { return fontsCreated_; }

  private:
    std::vector<std::shared_ptr<FakePrinter>> printers_;
    std::shared_ptr<Surface> current_;
    int fontsCreated_ = 0;
    PrintDialogPlatform* dialog_ = nullptr;
};

}  // namespace impaginatore::testing
