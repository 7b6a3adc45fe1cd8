#include "cli/Output.h"

#include <QFileInfo>
#include <ostream>

#include "cli/Failure.h"
#include "cli/OutputPath.h"

namespace impaginatore::cli {

void ListPrinters(Host& host, std::ostream& out) {
    const std::shared_ptr<Surface> current = host.Printer();
    for (const std::shared_ptr<Surface>& printer : host.Printers())
        out << printer->DeviceName() << (printer == current ? " (default)" : "") << '\n';
}

std::shared_ptr<Surface> ChooseOutput(ToolHost& host, const Options& options) {
    if (options.output) {
        CheckOutputPath(options);
        const QFileInfo target(QFile::decodeName(options.output->c_str()));
        host.PdfPrinter()->SetOutputFile(target.absoluteFilePath());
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
