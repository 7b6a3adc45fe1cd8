// Fuzz target: a whole job of the tool, run in-process as main() runs it for a PDF output. The
// first bytes choose a command line (the unit, the four margins, alignment, line spacing,
// --reflow, a header and a footer with %p, %P and %f, a font and size from short lists, bold,
// italic, landscape, copies, a colour, the input's name and how many files it is cut into); the
// rest, at most 4 KB, is the input text. The job runs twice, as --count-pages and written to a PDF
// file in a folder of its own. Checks:
// - each run ends with success or a one-line error, and both end the same way;
// - --count-pages answers one number, 1 or more;
// - the PDF file opens in poppler without complaint, with as many pages as --count-pages said,
//   and each page's text reads without complaint;
// - a header or footer "page %p of %P" that is printed reads, within its margin, with the
//   page's number and the count, on as many lines as it wraps into (an edge that would wrap
//   past its margin is refused, not printed over the body); one that the room between the
//   side margins holds on one line is not refused as too tall for its margin;
// - nothing is left in the output folder but the PDF file (nothing at all after a failure).
// Anything else, and any sanitizer report, is a finding.

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "cli/core/Failure.h"
#include "cli/core/Options.h"
#include "cli/job/ToolHost.h"
#include "cli/job/ToolJob.h"
#include "surface/HostError.h"

// Qt and fontconfig keep caches (fonts, glyphs, shaped text) until the process ends: they are not
// leaks of one input.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace {

using impaginatore::cli::Options;
using impaginatore::cli::UsageError;

// The input text is at most this long: a job of a few pages, fast enough for many runs.
constexpr size_t kMaxInput = 4096;
constexpr size_t kHeaderBytes = 12;

constexpr int kInputFolderDescriptor = 900;
const std::string kInputFolder = "/proc/self/fd/" + std::to_string(kInputFolderDescriptor) + "/";

constexpr std::array<const char*, 6> kUnits = {"twips",  "points", "characters",
                                               "inches", "mm",     "cm"};
// Margins for every unit: none, small ones, a page's worth in some units, too large in all.
constexpr std::array<const char*, 16> kMargins = {"0",   "0.25", "0.5",  "1",     "1.5", "2",
                                                  "3",   "5",    "10",   "20",    "72",  "200",
                                                  "720", "1440", "5000", "100000"};
constexpr std::array<const char*, 4> kAligns = {"left", "right", "center", "justify"};
constexpr std::array<const char*, 3> kEdgeAligns = {"left", "right", "center"};
constexpr std::array<const char*, 8> kEdges = {
    "%p", "page %p of %P", "%f", "%f - %p/%P", "100%% %p", "% %x %", "%P%P%p%f", "\xE9t\xE9 %p"};
constexpr std::array<const char*, 7> kFamilies = {
    "Liberation Sans",  "Liberation Mono", "DejaVu Serif", "Nimbus Sans", "C059",
    "Noto Sans CJK JP", "No Such Family"};
constexpr std::array<const char*, 7> kSizes = {"1", "5.5", "9", "10", "12.5", "36", "100"};
constexpr std::array<const char*, 3> kCopies = {"1", "3", "32767"};
constexpr std::array<const char*, 4> kInputNames = {"input.txt", "r%p %P.txt", "caf\xC3\xA9 notes",
                                                    "a%%b.txt"};
constexpr std::array<const char*, 3> kOutputNames = {"out.pdf", "with space.pdf", "\xC3\xA9.pdf"};

struct Case {
    std::vector<std::string> arguments;  // the options, without the output or the question
    std::array<std::string, 2> edges;    // the header and footer patterns given, or empty
    double roomInches = 0;               // across the page between the margins
    std::array<double, 2> marginPoints;  // the top and bottom margins, down the page
    double points = 10;                  // the font's size (the tool's default font's)
    std::vector<std::string> texts;      // one per input file
    std::string inputName;
    std::string outputName;
};

std::string Visible(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c >= 0x7F || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

[[noreturn]] void Finding(const std::string& what, const Case& c) {
    std::string arguments;
    for (const std::string& argument : c.arguments)
        arguments += " '" + Visible(argument) + "'";
    std::fprintf(stderr, "FINDING: %s\n  arguments:%s\n  output '%s', %zu input files named '%s':",
                 what.c_str(), arguments.c_str(), c.outputName.c_str(), c.texts.size(),
                 Visible(c.inputName).c_str());
    for (const std::string& text : c.texts)
        std::fprintf(stderr, " %zu bytes", text.size());
    std::fprintf(stderr, "\n");
    std::abort();
}

Case Decode(const uint8_t* data, size_t size) {
    const auto byte = [&](size_t i) -> uint8_t { return i < size ? data[i] : 0; };
    Case c;
    std::vector<std::string>& a = c.arguments;
    a.push_back("-q");
    // Inches per unit: twips, points, characters (120 twips across), inches, mm, cm.
    static constexpr std::array<double, 6> kInches = {1.0 / 1440, 1.0 / 72, 1.0 / 12,
                                                      1.0,        1 / 25.4, 1 / 2.54};
    double inches = kInches[0];
    if (const uint8_t unit = byte(0) % 7; unit > 0) {
        a.insert(a.end(), {"--unit", kUnits[unit - 1]});
        inches = kInches[unit - 1];
    }
    std::array<std::optional<std::string>, 4> margins;
    for (size_t m = 0; m < 4; ++m) {
        if ((byte(1 + m) & 0x80) == 0)
            margins[m] = kMargins[byte(1 + m) % kMargins.size()];
    }
    // A margin not given is 2 cm (of 567 twips), whatever the unit.
    constexpr double kDefaultInches = 2 * 567 / 1440.0;
    const auto inchesOf = [&](size_t m, double perUnit) {
        return margins[m] ? std::stod(*margins[m]) * perUnit : kDefaultInches;
    };
    c.roomInches = ((byte(9) & 0x04) ? 11.69 : 8.27) - inchesOf(0, inches) - inchesOf(1, inches);
    // A character is twice as high as it is wide.
    const double down = inches * (byte(0) % 7 == 3 ? 2 : 1);
    for (size_t m = 0; m < 2; ++m)
        c.marginPoints[m] = inchesOf(2 + m, down) * 72;
    if ((byte(1) & 0x40) && margins[0] && margins[1] && margins[2] && margins[3]) {
        a.insert(a.end(), {"--margins", *margins[0] + "," + *margins[1] + "," + *margins[2] + "," +
                                            *margins[3]});
    } else {
        static constexpr std::array<const char*, 4> kNames = {"--left", "--right", "--top",
                                                              "--bottom"};
        for (size_t m = 0; m < 4; ++m) {
            if (margins[m])
                a.insert(a.end(), {kNames[m], *margins[m]});
        }
    }
    if (const uint8_t align = byte(5) % 5; align > 0)
        a.insert(a.end(), {"--align", kAligns[align - 1]});
    if (byte(5) & 0x08)
        a.push_back("--justify-last-line");
    if (byte(5) & 0x40)
        a.push_back("--reflow");
    if (const uint8_t spacing = (byte(5) >> 4) % 4; spacing > 0)
        a.insert(a.end(), {"--spacing", std::to_string(spacing)});
    for (size_t edge = 0; edge < 2; ++edge) {
        const uint8_t b = byte(6 + edge);
        const char* option = edge == 0 ? "--header" : "--footer";
        if (b % 9 > 0) {
            a.insert(a.end(), {option, kEdges[b % 9 - 1]});
            c.edges[edge] = kEdges[b % 9 - 1];
        }
        if (const uint8_t align = (b / 9) % 4; align > 0)
            a.insert(a.end(), {std::string(option) + "-align", kEdgeAligns[align - 1]});
    }
    if (const uint8_t family = byte(8) % 8; family > 0)
        a.insert(a.end(), {"--font", kFamilies[family - 1]});
    if (const uint8_t fontSize = (byte(8) >> 3) % 8; fontSize > 0) {
        a.insert(a.end(), {"--size", kSizes[fontSize - 1]});
        c.points = std::stod(kSizes[fontSize - 1]);
    }
    const uint8_t flags = byte(9);
    if (flags & 0x01)
        a.push_back("--bold");
    if (flags & 0x02)
        a.push_back("--italic");
    if (flags & 0x04)
        a.push_back("--landscape");
    if (const uint8_t copies = (flags >> 3) % 4; copies > 0)
        a.insert(a.end(), {"-n", kCopies[copies - 1]});
    if (flags & 0x20) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02X%02X%02X", byte(10), byte(11), byte(10));
        a.insert(a.end(), {"--color", colour});
    }
    c.inputName = kInputNames[(flags >> 6) % kInputNames.size()];
    c.outputName = kOutputNames[byte(10) % kOutputNames.size()];

    // The text, cut into one to three files of about equal length.
    const size_t files = 1 + (byte(11) >> 4) % 3;
    const size_t start = std::min(size, kHeaderBytes);
    const size_t length = std::min(size - start, kMaxInput);
    const std::string text(reinterpret_cast<const char*>(data) + start, length);
    for (size_t f = 0; f < files; ++f)
        c.texts.push_back(
            text.substr(f * length / files, (f + 1) * length / files - f * length / files));
    return c;
}

struct Setup {
    Setup() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (runtime.isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        static int argc = 1;
        static char name[] = "fuzz_tool_job";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QGuiApplication>(argc, argv);
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        poppler::set_debug_error_function(
            [](const std::string& message, void* self) {
                static_cast<Setup*>(self)->complaint = message;
            },
            this);
        // The job names its input files through a descriptor of their folder kept at a fixed
        // number, so that %f prints the same path in every process: an input lays out the same
        // way whatever the temporary folder is called.
        const int folder = input.isValid() ? open(QFile::encodeName(input.path()).constData(),
                                                  O_PATH | O_DIRECTORY | O_CLOEXEC)
                                           : -1;
        if (!input.isValid() || !output.isValid() || !runtime.isValid() || folder < 0 ||
            dup3(folder, kInputFolderDescriptor, O_CLOEXEC) < 0) {
            std::fprintf(stderr, "fuzz_tool_job: no temporary folders\n");
            std::abort();
        }
        close(folder);
    }
    QTemporaryDir runtime;
    QTemporaryDir input;   // the job's input files, named through kInputFolder
    QTemporaryDir output;  // the PDF file and nothing else
    std::unique_ptr<QGuiApplication> application;
    std::string complaint;
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

struct Outcome {
    bool succeeded = false;
    std::string out;    // what the job answered
    std::string error;  // the message main() would print, on failure
};

// Parses `arguments` and runs the job as main() does, catching what it catches. The signal
// handlers the job sets for interrupts are put back as libFuzzer had them.
Outcome RunTool(const std::vector<std::string>& arguments, const Case& c) {
    const auto parsed = impaginatore::cli::ParseOptions(arguments);
    if (const auto* error = std::get_if<UsageError>(&parsed))
        Finding("the target's own command line is refused: " + error->message, c);
    const Options& options = std::get<Options>(parsed);

    std::array<struct sigaction, 3> saved{};
    constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
    for (size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], nullptr, &saved[i]);
    Outcome outcome;
    std::ostringstream out;
    try {
        impaginatore::cli::PdfOnlyHost host;
        outcome.succeeded = impaginatore::cli::RunJob(options, host, nullptr, out) == 0;
        if (!outcome.succeeded)
            Finding("the job returned a failure status without a message", c);
    } catch (const impaginatore::cli::Failure& failure) {
        outcome.error = failure.what();
    } catch (const impaginatore::HostError& error) {
        outcome.error = error.what();
    } catch (const std::exception& error) {
        outcome.error = error.what();
    }
    for (size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &saved[i], nullptr);
    outcome.out = out.str();
    if (!outcome.succeeded) {
        if (outcome.error.empty())
            Finding("a failure without a message", c);
        for (unsigned char ch : outcome.error) {
            if (ch == '\n' || ch == '\r')
                Finding("a failure of more than one line: " + Visible(outcome.error), c);
        }
    }
    return outcome;
}

// The edge whose page numbers the target reads back.
constexpr const char* kPageOf = "page %p of %P";

// Whether the room between the side margins holds "page 12345 of 12345" on one line.
bool OneLineRoom(const Case& c) {
    return c.points * 20 / 72 < c.roomInches;
}

// The words of `page` whose middle lies in the top (`top`) or bottom margin, line by line from
// the top and left to right on each, without the spaces between them: the header's or the
// footer's text, and nothing of the body's.
std::string InMargin(const poppler::page& page, bool top, const Case& c) {
    const double height = page.page_rect().height();
    const double margin = c.marginPoints[top ? 0 : 1];
    std::vector<poppler::text_box> words;
    for (poppler::text_box& box : page.text_list()) {
        const double middle = (box.bbox().top() + box.bbox().bottom()) / 2;
        if (top ? middle < margin : middle > height - margin)
            words.push_back(std::move(box));
    }
    // The words of one line share their top: the edge's are in one face and size.
    std::sort(words.begin(), words.end(),
              [](const poppler::text_box& a, const poppler::text_box& b) {
                  return a.bbox().top() != b.bbox().top() ? a.bbox().top() < b.bbox().top()
                                                          : a.bbox().left() < b.bbox().left();
              });
    std::string text;
    for (const poppler::text_box& word : words) {
        const poppler::byte_array utf8 = word.text().to_utf8();
        text.append(utf8.begin(), utf8.end());
    }
    return text;
}

// What the output folder holds, hidden files included.
QStringList Left(const Setup& setup) {
    return QDir(setup.output.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheSetup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setup& setup = TheSetup();
    const Case c = Decode(data, size);

    std::vector<std::string> arguments = c.arguments;
    for (size_t f = 0; f < c.texts.size(); ++f) {
        const QString name =
            QFile::decodeName(c.inputName.c_str()) + (f == 0 ? QString() : QString::number(f + 1));
        const QString path = QDir(setup.input.path()).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(c.texts[f].data(), static_cast<qint64>(c.texts[f].size())) !=
                static_cast<qint64>(c.texts[f].size())) {
            std::fprintf(stderr, "fuzz_tool_job: cannot write %s\n", qPrintable(path));
            std::abort();
        }
        arguments.push_back(kInputFolder + QFile::encodeName(name).toStdString());
    }

    std::vector<std::string> counting = arguments;
    counting.push_back("--count-pages");
    const Outcome count = RunTool(counting, c);
    int pages = 0;
    if (count.succeeded) {
        std::size_t end = 0;
        try {
            pages = std::stoi(count.out, &end);
        } catch (const std::exception&) {
            Finding("--count-pages answers '" + Visible(count.out) + "'", c);
        }
        if (pages < 1 || count.out.substr(end) != "\n")
            Finding("--count-pages answers '" + Visible(count.out) + "'", c);
    }
    if (!Left(setup).isEmpty())
        Finding("--count-pages leaves files: " + Left(setup).join(u' ').toStdString(), c);

    const QString outputPath =
        QDir(setup.output.path()).filePath(QFile::decodeName(c.outputName.c_str()));
    std::vector<std::string> writing = arguments;
    writing.insert(writing.end(), {"-o", QFile::encodeName(outputPath).toStdString()});
    const Outcome print = RunTool(writing, c);
    if (print.succeeded != count.succeeded) {
        Finding(count.succeeded ? "--count-pages succeeds, printing fails: " + print.error
                                : "--count-pages fails (" + count.error + "), printing succeeds",
                c);
    }
    if (!print.succeeded && print.error != count.error)
        Finding(
            "printing fails with '" + print.error + "', --count-pages with '" + count.error + "'",
            c);
    // "page 12345 of 12345" is narrower than 20 of its widest letters, each as wide as the size
    // at most: where the room holds those it is one line, which a margin of one line holds.
    for (size_t edge = 0; edge < 2; ++edge) {
        const std::string refused =
            edge == 0 ? "--header: the header needs more lines than the top margin holds"
                      : "--footer: the footer needs more lines than the bottom margin holds";
        if (c.edges[edge] == kPageOf && OneLineRoom(c) && print.error == refused)
            Finding("an edge of one line is refused: " + print.error, c);
    }
    const QStringList left = Left(setup);
    const QStringList expected =
        print.succeeded ? QStringList{QFile::decodeName(c.outputName.c_str())} : QStringList{};
    if (left != expected)
        Finding("the output folder holds: " + left.join(u' ').toStdString(), c);
    if (!print.succeeded)
        return 0;

    QFile file(outputPath);
    if (!file.open(QIODevice::ReadOnly))
        Finding("the PDF file does not open", c);
    const QByteArray bytes = file.readAll();
    file.close();
    QFile::remove(outputPath);
    setup.complaint.clear();
    const std::unique_ptr<poppler::document> pdf(
        poppler::document::load_from_raw_data(bytes.constData(), static_cast<int>(bytes.size())));
    if (!pdf)
        Finding("poppler cannot open the PDF file: " + setup.complaint, c);
    if (!setup.complaint.empty())
        Finding("poppler complains: " + setup.complaint, c);
    if (pdf->pages() != pages) {
        Finding("the PDF file has " + std::to_string(pdf->pages()) + " pages, --count-pages said " +
                    std::to_string(pages),
                c);
    }
    for (int p = 0; p < pdf->pages(); ++p) {
        const std::unique_ptr<poppler::page> page(pdf->create_page(p));
        if (!page)
            Finding("poppler cannot open page " + std::to_string(p + 1), c);
        page->text();  // read whole, for poppler's complaints
        if (!setup.complaint.empty())
            Finding("poppler complains of page " + std::to_string(p + 1) + ": " + setup.complaint,
                    c);
        const std::string number = std::to_string(p + 1), count = std::to_string(pages);
        const std::string expected = "page" + number + "of" + count;
        for (size_t edge = 0; edge < 2; ++edge) {
            if (c.edges[edge] != kPageOf)
                continue;
            const std::string read = InMargin(*page, edge == 0, c);
            if (read.find(expected) == std::string::npos) {
                Finding(std::string(edge == 0 ? "the header" : "the footer") + " of page " +
                            number + " does not read '" + expected +
                            "' in its margin: " + Visible(read),
                        c);
            }
        }
    }
    return 0;
}
