// impagina: lays text files out with the Impaginatore engine and prints them on a printer or
// into a PDF file. Exit status 0 on success, 1 when the job failed, 2 for a wrong command line,
// 128 + the signal's number when SIGINT, SIGTERM or SIGHUP stopped it.

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/CountingSurface.h"
#include "cli/HelpText.h"
#include "cli/InputFiles.h"
#include "cli/Layout.h"
#include "cli/OneSurfaceHost.h"
#include "cli/Options.h"
#include "cli/Output.h"
#include "cli/PrinterModule.h"
#include "cli/Progress.h"
#include "cli/StandardOutput.h"
#include "cli/ToolHost.h"
#include "engine/Impaginatore.h"
#include "host/PictureFile.h"

namespace impaginatore::cli {
namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

// The number of the signal, SIGINT, SIGTERM or SIGHUP, that arrived once the tool began to
// wait for the print server or to lay the job out; 0 before. The layout stops at its next piece
// and unwinds: the job is not sent, and the partial PDF file is removed. A wait for the print
// server ends within about a second, and a job being sent is cancelled on the server.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int signal) {
    interrupted = signal;
}

void CatchInterrupts() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// Back to the default: once the layout is done (the preview window waiting for its user), an
// interrupt ends the program at once.
void ReleaseInterrupts() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, SIG_DFL);
    if (interrupted)
        throw Failure("interrupted");
}

void StopIfInterrupted() {
    if (interrupted)
        throw Failure("interrupted; nothing was printed");
}

int Complain(const std::string& message, int status) {
    std::cerr << "impagina: " << message << '\n';
    return status;
}

// A failure's exit status: 128 + the signal's number when a signal stopped the run, as a shell
// reports a command that a signal ended.
int FailedStatus() {
    return interrupted ? 128 + interrupted : kFailed;
}

// Qt's own chatter (fonts, runtime folders) is not the tool's to show.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::cerr << "impagina: " << message.toStdString() << '\n';
}

// Standard error sent to /dev/null while it lives. The PNG decoder prints its own diagnostics
// there ("libpng error: ..."); the tool reports a picture it cannot read in one line of its own.
class SilencedStderr {
  public:
    SilencedStderr() : saved_(dup(STDERR_FILENO)) {
        std::fflush(stderr);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0)
            dup2(null, STDERR_FILENO);
        if (null >= 0)
            close(null);
    }
    ~SilencedStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    SilencedStderr(const SilencedStderr&) = delete;
    SilencedStderr& operator=(const SilencedStderr&) = delete;

  private:
    int saved_;
};

// The option that makes the job read its text a second time, or nothing: the page count of
// %P comes from a first run, and --fit counts the characters of all of it.
std::string SecondReadingFor(const Options& options, const Job& job) {
    if (options.action == Action::Fit)
        return "--fit";
    if (options.action != Action::CountPages && job.CountsPages())
        return "%P in --header or --footer";
    return {};
}

Job ReadJob(const Options& options) {
    Job job;
    job.header = DecodeInput(options.header.value_or("")).text;
    job.footer = DecodeInput(options.footer.value_or("")).text;
    job.headerAlign = options.headerAlign;
    job.footerAlign = options.footerAlign;
    const std::string againFor = SecondReadingFor(options, job);
    const std::vector<std::string> names =
        options.files.empty() ? std::vector<std::string>{"-"} : options.files;
    bool standardInput = false;
    for (const std::string& name : names) {
        // Standard input named again holds nothing more: the first took all of it.
        if (name == "-" && standardInput) {
            job.files.push_back({name, EncodedInput(std::string())});
            continue;
        }
        standardInput = standardInput || name == "-";
        job.files.push_back({name, OpenInput(name, againFor)});  // decoded as printed
    }
    if (const auto& file = options.picture ? options.picture : options.pictureBeside) {
        const char* option = options.picture ? "--picture" : "--picture-beside";
        try {
            const SilencedStderr quiet;
            job.picture = host::LoadPictureFromPath(*file);  // the name's bytes as given
        } catch (const HostError& error) {
            throw Failure(std::string(option) + " '" + *file + "': " + error.what());
        }
        job.pictureBeside = options.pictureBeside.has_value();
    }
    return job;
}

QString JobName(const Options& options) {
    if (options.title)
        return QString::fromStdString(*options.title);
    if (options.files.empty() || options.files.front() == "-")
        return QStringLiteral("impagina");
    return QFileInfo(QFile::decodeName(options.files.front().c_str())).fileName();
}

// Lays the job out on a surface that draws nothing: its page count, and the page reached after
// every piece (so the progress line of the real run can name pages).
struct DryRun {
    int pages = 0;
    size_t characters = 0;                          // of every file's pages
    std::vector<std::pair<size_t, int>> pageAfter;  // characters done, page then
};

DryRun LayOutWithoutPrinting(Host& host, const std::shared_ptr<Surface>& printer,
                             const Options& options, const Job& job) {
    OneSurfaceHost counting(host, std::make_shared<CountingSurface>(printer));
    Impaginatore engine(counting);
    ApplyOptions(options, engine);
    DryRun run;
    engine.DocumentStart();
    LayoutDriver driver(engine, *counting.Only());
    driver.Print(job, [&](size_t done) {
        StopIfInterrupted();
        run.pageAfter.emplace_back(done, counting.Only()->Pages());
        run.characters = done;
    });
    engine.DocumentEnd();
    run.pages = counting.Only()->Pages();
    return run;
}

// Lays the job out on picture boxes and shows them until the window is closed. With
// IMPAGINATORE_PREVIEW_SNAPSHOT naming a folder, the pages are saved there as page-N.png
// instead (for tests, which have no one to close the window).
int ShowPreview(Host& host, PrinterModule& module, const std::shared_ptr<Surface>& printer,
                const Options& options, const Job& job) {
    const int pageCount =
        job.CountsPages() ? LayOutWithoutPrinting(host, printer, options, job).pages : 0;
    const std::unique_ptr<PreviewPages> pages = module.NewPreview(printer);
    OneSurfaceHost previewHost(host, pages->Printer());
    Impaginatore engine(previewHost);
    ApplyOptions(options, engine);
    engine.DocumentStart();
    LayoutDriver driver(engine, *previewHost.Only());
    driver.SetPageCount(pageCount);
    driver.Print(job, [](size_t) { StopIfInterrupted(); });
    engine.DocumentEnd();

    const QString snapshots = qEnvironmentVariable("IMPAGINATORE_PREVIEW_SNAPSHOT");
    if (!snapshots.isEmpty()) {
        for (size_t i = 0; i < pages->Count(); ++i) {
            const QString file = QDir(snapshots).filePath(QStringLiteral("page-%1.png").arg(i + 1));
            if (!pages->Save(i, file))
                throw Failure("--preview: cannot save " + file.toStdString());
        }
        return 0;
    }
    ReleaseInterrupts();
    return pages->Show(
        QStringLiteral("impagina: %1 (%2 pages)").arg(JobName(options)).arg(pages->Count()));
}

int Run(const Options& options, ToolHost& host, PrinterModule* module) {
    if (options.action == Action::ListPrinters) {
        CatchInterrupts();  // a signal ends the wait for the print server
        ListPrinters(host, std::cout);
        return 0;
    }
    const Job job = ReadJob(options);
    CatchInterrupts();
    const std::shared_ptr<Surface> printer = ChooseOutput(host, options);
    host.SetJobName(JobName(options));

    // Everything is measured, and the margins checked, before anything is printed.
    {
        OneSurfaceHost counting(host, std::make_shared<CountingSurface>(printer));
        Impaginatore engine(counting);
        ApplyOptions(options, engine);
        CheckRoom(engine);
        if (options.action == Action::Fit) {
            engine.DocumentStart();
            const size_t fit = LayoutDriver(engine, *counting.Only()).FitOnFirstPage(job);
            engine.DocumentEnd();
            size_t total = 0;
            for (const InputFile& file : job.files)
                total += file.input.Characters();
            std::cout << InputCharacters(job.files.front().input, fit) << " of " << total << '\n';
            return 0;
        }
    }
    if (options.action == Action::CountPages) {
        std::cout << LayOutWithoutPrinting(host, printer, options, job).pages << '\n';
        return 0;
    }
    if (options.preview)
        return ShowPreview(host, *module, printer, options, job);

    // The dry run gives %P, and the pages of the progress line, which is left out rather than
    // have a stream read twice.
    const bool rereadable =
        std::all_of(job.files.begin(), job.files.end(),
                    [](const InputFile& file) { return file.input.Rereadable(); });
    DryRun dryRun;
    if (job.CountsPages() || (rereadable && isatty(fileno(stderr)) && !options.quiet))
        dryRun = LayOutWithoutPrinting(host, printer, options, job);
    std::optional<ProgressLine> progress;
    if (ProgressLine::Wanted(stderr, options.quiet, dryRun.pages))
        progress.emplace(stderr, dryRun.pages);

    Impaginatore engine(host);
    ApplyOptions(options, engine);
    engine.DocumentStart();
    LayoutDriver driver(engine, *printer);
    driver.SetPageCount(dryRun.pages);
    const size_t total = std::max<size_t>(dryRun.characters, 1);
    size_t piece = 0;
    driver.Print(job, [&](size_t done) {
        StopIfInterrupted();
        if (progress && piece < dryRun.pageAfter.size())
            progress->Show(dryRun.pageAfter[piece].second, static_cast<int>(done * 100 / total));
        ++piece;
    });
    engine.DocumentEnd();  // sends the job: a refusal raises here
    progress.reset();
    if (const std::string note = host.DeliveryNote(*printer); !note.empty() && !options.quiet)
        std::cerr << "impagina: " << note << '\n';
    return 0;
}

}  // namespace
}  // namespace impaginatore::cli

namespace {

int RunTool(int argc, char** argv) {
    using namespace impaginatore::cli;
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
    // Only a job written to a file, with no preview, does without the printing module and the
    // libraries it needs.
    PrinterModule* module = nullptr;
    if (!options.output || options.preview || options.action == Action::ListPrinters) {
        try {
            module = &LoadPrinterModule();
        } catch (const Failure& failure) {
            return Complain(failure.what(), kFailed);
        }
        module->WatchInterrupts(&interrupted);
    }
    // Qt sees only the program's name: the arguments were the tool's, files included.
    int qtArgc = 1;
    const std::unique_ptr<QGuiApplication> application =
        module ? module->NewApplication(qtArgc, argv)
               : std::make_unique<QGuiApplication>(qtArgc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("impagina"));

    try {
        const std::unique_ptr<ToolHost> host =
            module ? module->NewHost() : std::make_unique<PdfOnlyHost>();
        return Run(options, *host, module);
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

int main(int argc, char** argv) {
    int status = 0;
    try {
        status = RunTool(argc, argv);
    } catch (const std::bad_alloc&) {  // where the job's own handlers do not reach
        std::cerr << "impagina: out of memory\n";
        status = impaginatore::cli::FailedStatus();
    }
    return impaginatore::cli::FinishStandardOutput(status);
}
