#pragma once

// The values of the tool's printing options, as lp takes them: a paper size, page ranges, how
// the sheets are printed on both sides, and CUPS options ("-o name=value"). Each parser checks
// the form of its value alone and says why it refuses one; nothing here knows a printer.

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace impaginatore::cli {

// A sheet in portrait, by its size in the unit it was given in (so that 8.5x11in stays exact).
struct Paper {
    enum class Unit { Millimetre, Inch, Point };
    std::string name;  // "A4", "Letter", ... for a named sheet; empty for a size given by number
    double width = 0;  // across, in `unit`
    double height = 0;
    Unit unit = Unit::Millimetre;

    double WidthMm() const;
    double HeightMm() const;
    bool operator==(const Paper&) const = default;
};

// Pages `first` to `last`, counted from 1; `last` is kToTheEnd for "N-".
struct PageSpan {
    static constexpr int kToTheEnd = 2147483647;
    int first = 1;
    int last = 1;
    bool operator==(const PageSpan&) const = default;
};

enum class SidesChoice { OneSided, TwoSidedLongEdge, TwoSidedShortEdge };

// One CUPS job option, passed to the queue as it is written.
struct CupsOption {
    std::string name;
    std::string value;
    bool operator==(const CupsOption&) const = default;
};

// A value a parser refused: why, in words that follow "'VALUE' ..." or stand alone.
struct Refusal {
    std::string why;
};

// A sheet's name (A3, A4, A5, B5, Letter, Legal, Executive; any case) or its size, WIDTHxHEIGHT
// with a unit (mm, cm, in, pt) after the height ("210x297mm", "8.5x11in"; "x" or "×"). Each
// side must be from 1 cm to 5 m.
std::variant<Paper, Refusal> ParsePaper(const std::string& text);

// Ranges separated by commas: "N", "N-M", "N-" (to the last page), "-M" (from the first).
// Pages count from 1, and a range ends at or after its start.
std::variant<std::vector<PageSpan>, Refusal> ParsePageRanges(const std::string& text);

// one-sided, two-sided-long-edge or two-sided-short-edge, the names of lp's "sides" option.
std::optional<SidesChoice> ParseSides(const std::string& text);
std::string SidesName(SidesChoice sides);

// Whether an argument of -o is CUPS options rather than a file name: it starts with
// NAME=, where NAME is a letter followed by letters, digits, '-' or '_'.
bool IsCupsOptionArgument(const std::string& argument);

// Splits an option string as lp does (cupsParseOptions): options separated by spaces or tabs,
// each NAME=VALUE, or NAME alone for NAME=true and noNAME for NAME=false; a value may be
// quoted with ' or ", a backslash takes the next character as it is, and a {...} collection is
// kept whole. Every name must be option-like (IsCupsOptionArgument), every value not empty.
std::variant<std::vector<CupsOption>, Refusal> SplitCupsOptions(const std::string& text);

}  // namespace impaginatore::cli
