// impagina's printing module (PrinterModule.h): the Qt host with its CUPS queues, and the preview.

#include "cli/job/PrinterModule.h"

#include <QApplication>

#include "host/desktop/CupsPrinter.h"
#include "host/desktop/PagedPreview.h"
#include "host/desktop/QtHost.h"
#include "host/desktop/ServerWaits.h"

namespace impaginatore::cli {
namespace {

// Adapts the Qt host to ToolHost by forwarding to the one QtHost it owns. Only DeliveryNote works
// out an answer of its own.
class QueuesHost : public ToolHost {
  public:
    std::shared_ptr<Surface> Printer() override { return host_.Printer(); }
    void SetPrinter(std::shared_ptr<Surface> printer) override {
        host_.SetPrinter(std::move(printer));
    }
    std::vector<std::shared_ptr<Surface>> Printers() override { return host_.Printers(); }
    std::shared_ptr<StdFont> NewStdFont() override { return host_.NewStdFont(); }
    PrintDialogPlatform* PrintDialog() override { return host_.PrintDialog(); }

    const std::shared_ptr<host::PdfFilePrinter>& PdfPrinter() const override {
        return host_.PdfPrinter();
    }
    void SetJobName(const QString& name) override { host_.SetJobName(name); }
    std::string QueuesProblem() const override { return host_.QueuesProblem(); }
    std::string DeliveryNote(const Surface& printer) const override {
        // Only a CUPS queue has a job number. The pointer form of the cast gives null for another
        // kind of surface, which then gets the empty note instead of an exception.
        if (const auto* queue = dynamic_cast<const host::CupsPrinter*>(&printer)) {
            // With job 42 on a queue named Office the note reads "sent to Office as job 42"; an id
            // of 0 or less gives none.
            if (queue->LastJobId() > 0) {
                return "sent to " + queue->DeviceName() + " as job " +
                       std::to_string(queue->LastJobId());
            }
        }
        return {};
    }

  private:
    host::QtHost host_;
};

class PreviewBoxes : public PreviewPages {
  public:
    // surface_ is copied from preview_, so preview_ must stay declared first: members are
    // initialised in declaration order.
    explicit PreviewBoxes(std::shared_ptr<Surface> printer)
        : preview_(std::make_shared<host::PreviewPrinter>(std::move(printer))),
          surface_(preview_) {}

    const std::shared_ptr<Surface>& Printer() const override { return surface_; }
    size_t Count() const override { return preview_->Pages().size(); }
    // An index of Count() or more raises std::out_of_range from at(); a failed write only returns
    // false.
    bool Save(size_t index, const QString& file) const override {
        return preview_->Pages().at(index)->Backing().save(file);
    }
    // Blocks in the event loop until it ends, so the window can live on the stack. The application
    // from NewApplication must already exist.
    int Show(const QString& title) override {
        host::PreviewWindow window(*preview_, title);
        window.show();
        return QApplication::exec();
    }

  private:
    std::shared_ptr<host::PreviewPrinter> preview_;
    // The same object as preview_, held under its base type because Printer() returns a reference:
    // converting preview_ there would return a reference to a temporary.
    std::shared_ptr<Surface> surface_;
};

class Module : public PrinterModule {
  public:
    // QApplication keeps the reference to argc, so the caller's variable must outlive the
    // application.
    std::unique_ptr<QGuiApplication> NewApplication(int& argc, char** argv) override {
        return std::make_unique<QApplication>(argc, argv);
    }
    std::unique_ptr<ToolHost> NewHost() override { return std::make_unique<QueuesHost>(); }
    std::unique_ptr<PreviewPages> NewPreview(std::shared_ptr<Surface> printer) override {
        return std::make_unique<PreviewBoxes>(std::move(printer));
    }
    void WatchInterrupts(const volatile std::sig_atomic_t* flag) override {
        host::SetServerInterrupt(flag);
    }
};

}  // namespace
}  // namespace impaginatore::cli

// C linkage keeps the symbol's name unmangled, and default visibility exports it even in a build
// that hides symbols.
extern "C" __attribute__((visibility("default"))) impaginatore::cli::PrinterModule&
impagina_printer_module() {
    // Built on the first call and shared by later ones; callers borrow it and must not delete it.
    static impaginatore::cli::Module module;
    return module;
}
