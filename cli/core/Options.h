#pragma once

// The command line of impagina, parsed into one record. Parsing knows nothing of printers or
// files: it checks only the form of each option, so that it can be tested (and fuzzed) alone.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/core/PrintingValues.h"

namespace impaginatore::cli {

enum class Action {
    Print,         // lay the input out and print it
    ListPrinters,  // --list-printers
    Fit,           // --fit: characters that fit on the first page
    CountPages,    // --count-pages
    Help,          // --help
    Version,       // --version
};

// Everything the command line asked for. Unset optionals keep the engine's own defaults.
struct Options {
    Action action = Action::Print;
    std::vector<std::string> files;  // "-" is standard input; none means standard input

    // Output: at most one of these; none is the current printer.
    std::optional<std::string> printer;  // -P/--printer
    std::optional<std::string> output;   // -o/--output, a PDF file
    bool preview = false;                // --preview: on screen instead of the printer

    // Layout, one per engine setting. Margins are in `unit`.
    std::optional<float> left, right, top, bottom;
    int32_t unit = 1;  // the engine's unit codes: 1 twips, 2 points, 4 characters, 5 inches,
                       // 6 millimetres, 7 centimetres
    std::optional<int32_t> align;  // 0 left, 1 right, 2 centre, 3 justify
    bool justifyLastLine = false;
    std::optional<int32_t> spacing;  // 1, 2 or 3
    std::optional<std::string> font;
    std::optional<double> size;  // points
    bool bold = false;
    bool italic = false;
    std::optional<int32_t> color;   // red + 256 * green + 65536 * blue
    std::optional<int16_t> copies;  // 1 or more
    bool landscape = false;
    std::optional<std::string> title;
    std::optional<std::string> encoding;  // --encoding: the input files' encoding, for iconv

    // How the printer prints the job, as lp's options say it. Unset: the printer's default (a
    // queue's default media, the system's paper on the PDF printer).
    std::optional<Paper> paper;        // --paper, turned by --landscape
    std::vector<PageSpan> pages;       // --pages; empty for every page
    std::optional<SidesChoice> sides;  // --sides
    std::optional<bool> collate;       // --collate, --no-collate
    // -o NAME=VALUE, in the order given: sent to a CUPS queue as they are, after (and so over)
    // the tool's own options of the same names.
    std::vector<CupsOption> cupsOptions;

    std::optional<std::string> picture;        // at the top of the first page, text below
    std::optional<std::string> pictureBeside;  // at the top right, text beside and below
    // --picture-width, --picture-height: the picture's size in HIMETRIC (hundredths of a
    // millimetre), more than 0; one alone keeps the picture's proportions.
    std::optional<double> pictureWidth, pictureHeight;

    bool reflow = false;  // --reflow: hard-wrapped paragraphs joined before layout

    // Printed in the top and bottom margins of every page; %p is the page number, %P the page
    // count, %f the file's name, %% a percent sign.
    std::optional<std::string> header, footer;
    int32_t headerAlign = 2, footerAlign = 2;  // the engine's Align codes: 0, 1 or 2

    int32_t tabSize = 8;  // tab stops every so many space widths, 1 to 100

    bool quiet = false;

    bool operator==(const Options&) const = default;  // every field alike
};

// A command line that cannot be obeyed as written: exit status 2.
struct UsageError {
    std::string message;  // one line, naming the option

    bool operator==(const UsageError&) const = default;
};

// Parses the arguments after the program's name.
std::variant<Options, UsageError> ParseOptions(const std::vector<std::string>& arguments);

// Reads a length written with its unit ("5cm", "40mm", "2in", "144pt", "2.5 cm") into HIMETRIC;
// nothing for a bare number, another unit, or a length not more than 0 or longer than 10 m.
std::optional<double> ParseLength(const std::string& text);

// Reads a decimal number written with a dot ("2.5"), whatever the user's locale; nothing for
// anything else, infinities and NaN included.
std::optional<double> ParseDecimal(const std::string& text);

}  // namespace impaginatore::cli
