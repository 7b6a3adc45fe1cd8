// impagina: lays text files out with the Impaginatore engine and prints them on a printer or
// into a PDF file. Exit status 0 on success, 1 when the job failed, 2 for a wrong command line,
// 128 + the signal's number when SIGINT, SIGTERM or SIGHUP stopped it.

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtGlobal>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/HelpText.h"
#include "cli/StandardOutput.h"
#include "cli/core/Failure.h"
#include "cli/core/Options.h"
#include "cli/job/FontconfigStart.h"
#include "cli/job/OutputPath.h"
#include "cli/job/PrinterModule.h"
#include "cli/job/ToolHost.h"
#include "cli/job/ToolJob.h"
#include "surface/HostError.h"

namespace impaginatore::cli {
namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

int Complain(const std::string& message, int status) {
    std::cerr << "impagina: " << message << '\n';
    return status;
}

// Qt's own chatter (fonts, runtime folders) is not the tool's to show.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::cerr << "impagina: " << message.toStdString() << '\n';
}

int RunTool(int argc, char** argv) {
    const auto parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* error = std::get_if<UsageError>(&parsed))
        return Complain(error->message, kUsage);
    const Options& options = std::get<Options>(parsed);
    if (options.action == Action::Help) {
        std::cout << HelpText();
        return 0;
    }
    if (options.action == Action::Version) {
        std::cout << VersionText();
        return 0;
    }

    // A command-line tool needs no display; fonts and printers work without one. The preview
    // does, on Qt's platform of choice.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        if (!options.preview) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        } else if (qEnvironmentVariableIsEmpty("DISPLAY") &&
                   qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            return Complain("--preview: there is no display to show it on (DISPLAY is not set)",
                            kFailed);
        }
    }
    // Created 0700 only when the session has none (kill -9 would leave it behind), removed at
    // exit.
    std::optional<QTemporaryDir> runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDir.emplace().isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir->path()));
    qInstallMessageHandler(QuietQtMessages);
    // Only a job written to a file or to the built-in PDF printer by name, with no preview, does
    // without the printing module and the libraries it needs. No CUPS queue can take the PDF
    // printer's name (queue names have no spaces), so naming it never needs the server.
    const bool pdfOnly = options.output || options.printer == host::PdfFilePrinter::kDeviceName;
    PrinterModule* module = nullptr;
    if (!pdfOnly || options.preview || options.action == Action::ListPrinters) {
        try {
            module = &LoadPrinterModule();
        } catch (const Failure& failure) {
            return Complain(failure.what(), kFailed);
        }
        module->WatchInterrupts(InterruptFlag());
    }
    // fontconfig set up before Qt looks up its first font, at less cost (FontconfigStart.h).
    StartFontconfig();
    // Qt sees only the program's name: the arguments were the tool's, files included.
    int qtArgc = 1;
    const std::unique_ptr<QGuiApplication> application =
        module ? module->NewApplication(qtArgc, argv)
               : std::make_unique<QGuiApplication>(qtArgc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("impagina"));

    try {
        const std::unique_ptr<ToolHost> host =
            module ? module->NewHost() : std::make_unique<PdfOnlyHost>();
        try {
            return RunJob(options, *host, module, std::cout);
        } catch (...) {
            // A PDF on standard output whose reader went away ends the tool as it ends any
            // filter, by SIGPIPE, even where the signal was ignored and the write met EPIPE.
            if (WritesToStandardOutput(options))
                EndIfStandardOutputIsBroken();
            throw;
        }
    } catch (const Failure& failure) {
        return Complain(failure.what(), FailedStatus());
    } catch (const impaginatore::HostError& error) {
        return Complain(error.what(), FailedStatus());
    } catch (const std::bad_alloc&) {
        return Complain("out of memory", FailedStatus());
    } catch (const std::exception& error) {
        return Complain(error.what(), FailedStatus());
    }
}

}  // namespace
}  // namespace impaginatore::cli

int main(int argc, char** argv) {
    impaginatore::cli::BufferStandardOutput();
    int status = 0;
    try {
        status = impaginatore::cli::RunTool(argc, argv);
    } catch (const std::bad_alloc&) {  // where the job's own handlers do not reach
        std::cerr << "impagina: out of memory\n";
        status = impaginatore::cli::FailedStatus();
    }
    return impaginatore::cli::FinishStandardOutput(status);
}
