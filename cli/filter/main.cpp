// impagina-texttopdf: a CUPS filter from text/plain to application/pdf that lays the job's text
// out with impagina's own job (cli/job), justified in a serif face on the queue's paper.
//
//   impagina-texttopdf job-id user title copies options [file]
//
// The PDF goes to standard output, one copy (later filters and the backend make the copies);
// messages go to standard error with CUPS's prefixes (ERROR:, INFO:, DEBUG:). Exit status 0 when
// the whole job was written, 1 otherwise. SIGTERM (a cancelled job) stops the layout at its next
// piece.

#include <fcntl.h>
#include <unistd.h>

#include <cups/cups.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPageSize>
#include <QTemporaryDir>
#include <QtGlobal>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/core/Failure.h"
#include "cli/core/Options.h"
#include "cli/filter/FilterOptions.h"
#include "cli/filter/Paper.h"
#include "cli/filter/TextCheck.h"
#include "cli/job/FontconfigStart.h"
#include "cli/job/ToolHost.h"
#include "cli/job/ToolJob.h"
#include "host/printing/JobFile.h"
#include "surface/HostError.h"

namespace impaginatore::cli::filter {
namespace {

// A message as one line of the job's log: CUPS reads each line of standard error for its
// prefix, so line ends and other control characters (in a title, say) become spaces.
std::string OneLine(std::string message) {
    for (char& c : message) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }
    return message;
}

int Error(const std::string& message) {
    std::cerr << "ERROR: " << OneLine(message) << '\n';
    return 1;
}

void Debug(const std::string& message) {
    std::cerr << "DEBUG: " << OneLine(message) << '\n';
}

// Qt's messages go to the job's log as debugging lines; only a fatal one is an error.
void QtMessagesToLog(QtMsgType type, const QMessageLogContext&, const QString& message) {
    std::cerr << (type == QtFatalMsg ? "ERROR: " : "DEBUG: ") << OneLine(message.toStdString())
              << '\n';
}

std::map<std::string, std::string> JobOptions(const char* text) {
    cups_option_t* parsed = nullptr;
    const int count = cupsParseOptions(text, 0, &parsed);
    std::map<std::string, std::string> options;
    for (int i = 0; i < count; ++i)
        options[parsed[i].name] = parsed[i].value ? parsed[i].value : "";
    cupsFreeOptions(count, parsed);
    return options;
}

PpdPapers QueuePapers() {
    const char* ppd = std::getenv("PPD");
    if (!ppd || !*ppd)
        return {};
    std::ifstream file(ppd);
    if (!file) {
        Debug(std::string("cannot read the PPD file ") + ppd + ": " + std::strerror(errno));
        return {};
    }
    return ReadPpdPapers(file);
}

// Standard input made a file that can be read twice (the check, then the layout): copied into a
// file with no name in the temporary folder (JobFile::Anonymous: gone however the filter ends),
// which then becomes standard input. A regular file given as standard input is used as it is.
// Raises Failure.
void MakeStandardInputRereadable() {
    if (lseek(STDIN_FILENO, 0, SEEK_CUR) >= 0)
        return;
    const char* folder = std::getenv("TMPDIR");
    try {
        const std::unique_ptr<host::JobFile> copy =
            host::JobFile::Anonymous(std::filesystem::path(folder && *folder ? folder : "/tmp"));
        std::vector<char> buffer(1 << 16);
        for (;;) {
            const ssize_t got = read(STDIN_FILENO, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw Failure(std::string("cannot read standard input: ") + std::strerror(errno));
            if (got == 0)
                break;
            for (ssize_t done = 0; done < got;) {
                const ssize_t put =
                    write(copy->Descriptor(), buffer.data() + done, size_t(got - done));
                if (put < 0 && errno != EINTR)
                    throw Failure(std::string("cannot keep standard input: ") +
                                  std::strerror(errno));
                done += put > 0 ? put : 0;
            }
        }
        if (lseek(copy->Descriptor(), 0, SEEK_SET) != 0 ||
            dup2(copy->Descriptor(), STDIN_FILENO) < 0)
            throw Failure(std::string("cannot keep standard input: ") + std::strerror(errno));
    } catch (const host::JobFileError& error) {
        throw Failure(std::string("cannot keep standard input: ") + error.what());
    }
}

// Raises Failure when the job's file (`name`, or standard input for "-") is not text; leaves
// standard input where it was.
void CheckIsText(const std::string& name) {
    const bool standardInput = name == "-";
    const int fd = standardInput ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw Failure("cannot open the job's file " + name + ": " + std::strerror(errno));
    const off_t start = standardInput ? lseek(fd, 0, SEEK_CUR) : 0;
    const std::optional<std::string> why = WhyNotText(fd);
    if (standardInput)
        lseek(fd, start, SEEK_SET);
    else
        close(fd);
    if (why)
        throw Failure("the job's file is not text (" + *why + ")");
}

// The serif face of the filter's pages: Liberation Serif, else DejaVu Serif, whichever
// fontconfig has; fontconfig's own serif face when it has neither.
std::string DefaultFont() {
    const QStringList families = QFontDatabase::families();
    for (const char* family : {"Liberation Serif", "DejaVu Serif"}) {
        if (families.contains(QString::fromLatin1(family), Qt::CaseInsensitive))
            return family;
    }
    return "serif";
}

int RunFilter(int argc, char** argv) {
    if (argc < 6 || argc > 7) {
        std::cerr << "Usage: impagina-texttopdf job-id user title copies options [file]\n";
        return 1;
    }
    const std::string input = argc == 7 ? argv[6] : "-";
    if (input == "-")
        MakeStandardInputRereadable();
    CheckIsText(input);

    // No display under cupsd, and maybe no home or runtime folder: Qt's offscreen platform, and
    // a runtime folder of the job's own, removed at exit.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::optional<QTemporaryDir> runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDir.emplace().isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir->path()));
    qInstallMessageHandler(QtMessagesToLog);
    StartFontconfig();
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);

    const auto mapped = MapFilterOptions(JobOptions(argv[5]), QueuePapers(), DefaultFont());
    if (const auto* error = std::get_if<OptionError>(&mapped))
        return Error(error->message);
    const FilterSettings& settings = std::get<FilterSettings>(mapped);
    std::vector<std::string> arguments = settings.arguments;
    arguments.insert(arguments.end(), {"--quiet", "--title", argv[3], "-o", "-", "--", input});
    const auto parsed = ParseOptions(arguments);
    if (const auto* error = std::get_if<UsageError>(&parsed))
        return Error(error->message);
    std::string shown;
    for (const std::string& argument : arguments)
        shown += " '" + argument + "'";
    Debug("impagina" + shown);

    PdfOnlyHost host;
    if (settings.paper) {
        const Paper& paper = *settings.paper;
        Debug("paper " + paper.name + ": " + std::to_string(paper.width) + " x " +
              std::to_string(paper.height) + " pt");
        host.PdfPrinter()->SetPageSize(
            QPageSize(QSizeF(paper.width, paper.height), QPageSize::Point,
                      QString::fromStdString(paper.name), QPageSize::ExactMatch));
    }
    // The job's warnings (a font replaced, a margin raised) are CUPS's warnings of the job.
    const int status =
        RunJob(std::get<Options>(parsed), host, nullptr, std::cout,
               [](const std::string& line) { std::cerr << "WARNING: " << OneLine(line) << '\n'; });
    if (status == 0)
        std::cerr << "INFO: laid out with impagina\n";
    return status;
}

}  // namespace
}  // namespace impaginatore::cli::filter

int main(int argc, char** argv) {
    using namespace impaginatore;
    try {
        return cli::filter::RunFilter(argc, argv);
    } catch (const cli::Failure& failure) {
        return cli::filter::Error(failure.what());
    } catch (const HostError& error) {
        return cli::filter::Error(error.what());
    } catch (const std::bad_alloc&) {
        return cli::filter::Error("out of memory");
    } catch (const std::exception& error) {
        return cli::filter::Error(error.what());
    }
}
