#pragma once

// The half of impagina that needs Qt Widgets, Qt Print Support and CUPS: the Qt host with its
// printer collection and the preview window. It is a module of its own, loaded only by the jobs
// that use it (a printer queue, --list-printers, --preview), so that a job written to a PDF file
// starts without those libraries. The module is built with the tool and uses the host code
// linked into it, so it is found only beside the tool or in the tool's library folder.

#include <QGuiApplication>
#include <QString>
#include <csignal>
#include <memory>

#include "cli/job/ToolHost.h"
#include "surface/Surface.h"

namespace impaginatore::cli {

// A job laid out for the preview: its pages drawn on picture boxes.
class PreviewPages {
  public:
    virtual ~PreviewPages() = default;
    // The surface to lay the job out on; measured by the real printer.
    virtual const std::shared_ptr<Surface>& Printer() const = 0;
    virtual size_t Count() const = 0;
    // Saves page `index` (from 0) as a PNG file; false when it cannot.
    virtual bool Save(size_t index, const QString& file) const = 0;
    // Shows the pages in a window titled `title` until it is closed; the event loop's status.
    virtual int Show(const QString& title) = 0;
};

class PrinterModule {
  public:
    virtual ~PrinterModule() = default;
    // A QApplication: the preview's widgets need one.
    virtual std::unique_ptr<QGuiApplication> NewApplication(int& argc, char** argv) = 0;
    // The Qt host: CUPS's queues and the built-in PDF printer.
    virtual std::unique_ptr<ToolHost> NewHost() = 0;
    virtual std::unique_ptr<PreviewPages> NewPreview(std::shared_ptr<Surface> printer) = 0;
    // Every wait for the print server ends soon after *flag is set (by a signal handler), and a
    // job being sent is then cancelled.
    virtual void WatchInterrupts(const volatile std::sig_atomic_t* flag) = 0;
};

// The module's one entry point, looked up by name.
using PrinterModuleEntry = PrinterModule& (*)();
inline constexpr const char* kPrinterModuleEntry = "impagina_printer_module";
inline constexpr const char* kPrinterModuleFile = "impagina-printers.so";

// Loads the module on first use, beside the program first, then in IMPAGINATORE_MODULE_DIR
// relative to it. Raises Failure when it cannot.
PrinterModule& LoadPrinterModule();

}  // namespace impaginatore::cli
