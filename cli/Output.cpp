/*
 * Lists the host's printers and settles which one a job goes to: an output file wins over a
 * printer name, and with neither the host's current printer is used as it is. A bad choice raises
 * Failure before the current printer is changed.
 */
#include "cli/Output.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#include "cli/Failure.h"

namespace impaginatore::cli {

void ListPrinters(Host& host, std::ostream& out) {
    const std::shared_ptr<Surface> current = host.Printer();
    for (const std::shared_ptr<Surface>& printer : host.Printers())
        out << printer->DeviceName() << (printer == current ? " (default)" : "") << '\n';
}

std::shared_ptr<Surface> ChooseOutput(ToolHost& host, const Options& options) {
    if (options.output) {
        // By the name's bytes, which need not be UTF-8: Qt's names would be other files.
        std::error_code error;
        // Made absolute so that a bare name has a folder to check: out.pdf run in /tmp becomes
        // /tmp/out.pdf, with parent /tmp.
        const std::filesystem::path target =
            std::filesystem::absolute(*options.output, error).lexically_normal();
        // The overload taking an error answers false for a path that does not exist yet, so a new
        // file passes.
        if (std::filesystem::is_directory(target, error))
            throw Failure("--output '" + *options.output + "' is a folder, not a file");
        if (!std::filesystem::is_directory(target.parent_path(), error)) {
            throw Failure("--output '" + *options.output + "': the folder " +
                          target.parent_path().native() + " does not exist");
        }
        host.PdfPrinter()->SetOutputPath(target);
        host.SetPrinter(host.PdfPrinter());
        return host.PdfPrinter();
    }
    if (options.printer) {
        for (const std::shared_ptr<Surface>& printer : host.Printers()) {
            if (printer->DeviceName() == *options.printer) {
                host.SetPrinter(printer);
                return printer;
            }
        }
        throw Failure("unknown printer '" + *options.printer + "' (see --list-printers)");
    }
    return host.Printer();
}

}  // namespace impaginatore::cli
