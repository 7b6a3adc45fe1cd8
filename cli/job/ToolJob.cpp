#include "cli/job/ToolJob.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/core/CountingSurface.h"
#include "cli/core/Escaping.h"
#include "cli/core/Layout.h"
#include "cli/core/OpenInput.h"
#include "cli/core/SheetMargins.h"
#include "cli/job/FontCheck.h"
#include "cli/core/PictureSize.h"
#include "cli/core/Reflow.h"
#include "cli/job/OneSurfaceHost.h"
#include "cli/job/Output.h"
#include "cli/job/OutputPath.h"
#include "cli/job/PrintChoices.h"
#include "cli/job/PrinterBorder.h"
#include "cli/job/Progress.h"
#include "engine/Impaginatore.h"
#include "host/printing/PictureFile.h"
#include "host/printing/TabStops.h"

namespace impaginatore::cli {
namespace {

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
    job.header = DecodeText(options.header.value_or("")).text;
    job.footer = DecodeText(options.footer.value_or("")).text;
    job.headerAlign = options.headerAlign;
    job.footerAlign = options.footerAlign;
    job.reflow = options.reflow;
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
        // decoded as printed
        job.files.push_back({name, OpenInput(name, againFor, options.encoding.value_or(""))});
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
    const size_t count = pages->Count();
    return pages->Show(QStringLiteral("impagina: %1 (%2 %3)")
                           .arg(JobName(options))
                           .arg(count)
                           .arg(count == 1 ? QStringLiteral("page") : QStringLiteral("pages")));
}

}  // namespace

const volatile std::sig_atomic_t* InterruptFlag() {
    return &interrupted;
}

int FailedStatus() {
    return interrupted ? 128 + interrupted : 1;
}

int RunJob(const Options& given, ToolHost& host, PrinterModule* module, std::ostream& out,
           const Notices& notices) {
    const auto notice = [&](const std::string& line) {
        if (notices)
            notices(line);
        else
            std::cerr << "impagina: " << line << '\n';
    };
    if (given.action == Action::ListPrinters) {
        CatchInterrupts();  // a signal ends the wait for the print server
        ListPrinters(host, out);
        return 0;
    }
    // Standard output is checked before standard input is read: a terminal is refused at once,
    // not once the user has typed the text.
    if (WritesToStandardOutput(given))
        CheckOutputPath(given);
    Job job = ReadJob(given);
    CatchInterrupts();
    host::SetTabSize(given.tabSize);  // every surface measures and draws tabs with it
    const std::shared_ptr<Surface> printer = ChooseOutput(host, given);
    ApplyPrintChoices(given, host, *printer);  // the paper first: the border depends on it
    host.SetJobName(JobName(given));

    // The user's margins count from the sheet's edge, the engine's from the printable area: the
    // engine is given the options with margins less the printer's border (the preview and the
    // answers of --fit and --count-pages too, so that they agree with what prints).
    job.border = BorderOf(*printer, given.landscape ? 2 : 1);
    const PrintableMargins placed = InsidePrintableArea(given, job.border);
    for (const RaisedMargin& raised : placed.raised)
        notice(RaisedMarginWarning(raised, printer->DeviceName()));
    const Options& options = placed.options;

    // Everything is measured, and the margins checked, before anything is printed.
    {
        OneSurfaceHost counting(host, std::make_shared<CountingSurface>(printer));
        Impaginatore engine(counting);
        ApplyOptions(options, engine);
        if (options.font) {
            if (const std::string warning = FontSubstitutionWarning(*engine.Font());
                !warning.empty())
                notice(warning);
        }
        CheckRoom(engine);
        engine.DocumentStart();
        // The picture's size is the same for every run of the layout below.
        if (const std::string warning = SizePicture(job, options, engine);
            !warning.empty() && !options.quiet)
            notice(warning);
        if (options.action == Action::Fit) {
            const size_t fit = LayoutDriver(engine, *counting.Only()).FitOnFirstPage(job);
            engine.DocumentEnd();
            size_t total = 0;
            for (const InputFile& file : job.files)
                total += file.input.Characters();
            const EncodedInput& first = job.files.front().input;
            out << (job.reflow ? ReflowedInputCharacters(first, fit) : InputCharacters(first, fit))
                << " of " << total << '\n';
            return 0;
        }
        engine.DocumentEnd();
    }
    if (options.action == Action::CountPages) {
        out << LayOutWithoutPrinting(host, printer, options, job).pages << '\n';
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
    // Said even with --quiet: the user did not say where the output should go.
    if (printer == host.PdfPrinter() && !options.output) {
        const std::string file = QFile::encodeName(host.PdfPrinter()->LastFile()).toStdString();
        notice(std::string(options.printer ? "" : "no default printer: ") + "wrote \"" +
               WithControlsEscaped(file) + "\"");
    }
    if (const std::string note = host.DeliveryNote(*printer); !note.empty() && !options.quiet)
        notice(note);
    return 0;
}

}  // namespace impaginatore::cli
