#pragma once

// The options of a CUPS job, as the text filter takes them, turned into impagina's command
// line. Options of the filter's own, and the standard ones it reads, are checked here; any other
// option (CUPS passes many) is left alone.
//
//   media, PageSize          the sheet (Paper.h names); PageSize first, then media's first
//                            part that names a size (media may list a source or type too)
//   orientation-requested    3 portrait, 4 landscape, 5 reverse landscape (landscape),
//                            6 reverse portrait (portrait); "landscape" alone as well
//   page-left, page-right,   margins in points from the sheet's edges (2 cm by default)
//   page-top, page-bottom
//   impagina-align           left|right|center|justify (justify by default)
//   impagina-font            a font family (the caller's default face otherwise)
//   impagina-size            points (11 by default)
//   impagina-spacing         1|2|3
//   impagina-tab-size        the tool's --tab-size
//   impagina-reflow          true|false (yes|no, on|off): the tool's --reflow

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/filter/Paper.h"

namespace impaginatore::cli::filter {

// What the filter prints with: the tool's arguments (without inputs or output), and the sheet
// and its turn, which the tool's options do not carry.
struct FilterSettings {
    std::vector<std::string> arguments;
    std::optional<Paper> paper;  // none: the system's paper
    bool landscape = false;

    bool operator==(const FilterSettings&) const = default;
};

// Why a job's options cannot be obeyed: one line naming the option and its value.
struct OptionError {
    std::string message;
};

// The default margin, 2 cm, in points.
constexpr double kDefaultMarginPoints = 72 * 2 / 2.54;
constexpr double kDefaultSizePoints = 11;

// Maps the job's options (name to value; a name CUPS gave without a value has an empty one).
// `ppd` gives the queue's paper: its sizes for names and its default when the job names none.
// `defaultFont` is the face used when the job names none. Each mapped option is checked by the
// tool's own parser, so a bad value is refused with the tool's reason and the option's name.
std::variant<FilterSettings, OptionError> MapFilterOptions(
    const std::map<std::string, std::string>& options, const PpdPapers& ppd,
    const std::string& defaultFont);

}  // namespace impaginatore::cli::filter
