#include "cli/job/Output.h"

#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <system_error>

#include "cli/core/Failure.h"
#include "cli/job/OutputPath.h"

namespace impaginatore::cli {

void ListPrinters(ToolHost& host, std::ostream& out) {
    const std::vector<std::shared_ptr<Surface>> printers = host.Printers();
    if (const std::string problem = host.QueuesProblem(); !problem.empty())
        throw Failure("the printers cannot be listed: " + problem);
    const std::shared_ptr<Surface> current = host.Printer();
    for (const std::shared_ptr<Surface>& printer : printers)
        out << printer->DeviceName() << (printer == current ? " (default)" : "") << '\n';
}

std::shared_ptr<Surface> ChooseOutput(ToolHost& host, const Options& options) {
    if (options.output) {
        CheckOutputPath(options);
        if (WritesToStandardOutput(options)) {
            host.PdfPrinter()->SetOutputDescriptor(STDOUT_FILENO);
            host.SetPrinter(host.PdfPrinter());
            return host.PdfPrinter();
        }
        // By the name's bytes, which need not be UTF-8: Qt's names would be other files. Made
        // absolute but not cleaned of "..", so that the file written is the one just checked
        // (the kernel resolves ".." after a link, a cleaned name before it).
        std::error_code error;
        std::filesystem::path target = std::filesystem::absolute(*options.output, error);
        if (error)
            target = *options.output;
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
        // A queue of a server that cannot be read is not unknown: the server is the fault.
        if (const std::string problem = host.QueuesProblem(); !problem.empty())
            throw Failure("printer \"" + *options.printer + "\": " + problem);
        throw Failure("unknown printer '" + *options.printer + "' (see --list-printers)");
    }
    const std::shared_ptr<Surface> printer = host.Printer();
    // Not laid out for a printer that stands in for an unknown one, nor sent to it.
    if (const std::string problem = host.QueuesProblem(); !problem.empty())
        throw Failure("printer \"" + printer->DeviceName() + "\": " + problem);
    return printer;
}

}  // namespace impaginatore::cli
