/*
 * Turns a job's option map into command-line arguments plus a sheet and an orientation.
 * MapFilterOptions settles the paper, then the orientation, the margins, the filter's own options
 * and reflow, and returns at the first one refused, so a job with several bad values hears of one.
 * Margins, own options and reflow go through Add, which runs the tool's parser over them before
 * they join the list. An option that nothing here looks up is ignored without a message.
 */
#include "cli/filter/FilterOptions.h"

#include <cstdio>

#include "cli/core/Options.h"

namespace impaginatore::cli::filter {

namespace {

using Options = std::map<std::string, std::string>;

// Null means the job did not give the option, while a pointer to an empty string means it came
// without a value; callers treat the two differently. The pointer leads into the map, so it is
// good only as long as the entry is.
const std::string* Find(const Options& options, const std::string& name) {
    const auto found = options.find(name);
    return found == options.end() ? nullptr : &found->second;
}

std::string Named(const std::string& option, const std::string& value) {
    return option + "=" + value;
}

// A number of points as the tool's parser reads it (a dot, never the locale's comma).
std::string Points(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

// The truth of a yes/no option; nothing for anything else.
std::optional<bool> Truth(const std::string& value) {
    // Matches are exact, case included. An empty value counts as neither, so callers that take a
    // bare option as true test for that first.
    for (const char* yes : {"true", "yes", "on", "1"}) {
        if (value == yes)
            return true;
    }
    for (const char* no : {"false", "no", "off", "0"}) {
        if (value == no)
            return false;
    }
    return std::nullopt;
}

// Adds the tool's arguments for one job option, refused with the option's name when the tool's
// parser refuses them.
std::optional<OptionError> Add(std::vector<std::string>& arguments, const std::string& option,
                               const std::string& value, std::vector<std::string> mapped) {
    // These arguments are parsed on their own, so a complaint belongs to this option and not to an
    // earlier one. The parsed result is dropped, and the list stays as it was on refusal.
    const auto parsed = ParseOptions(mapped);
    if (const auto* error = std::get_if<UsageError>(&parsed))
        return OptionError{Named(option, value) + ": " + error->message};
    arguments.insert(arguments.end(), mapped.begin(), mapped.end());
    return std::nullopt;
}

std::variant<std::optional<Paper>, OptionError> ChoosePaper(const Options& options,
                                                            const PpdPapers& ppd) {
    // A PageSize that names no size ends in an error; media is not tried in its place.
    if (const std::string* pageSize = Find(options, "PageSize")) {
        if (std::optional<Paper> paper = PaperNamed(*pageSize, ppd.sizes))
            return paper;
        return OptionError{Named("PageSize", *pageSize) + ": not a paper size"};
    }
    if (const std::string* media = Find(options, "media")) {
        // "A4,Tray1": a size among a source's or a type's names.
        size_t start = 0;
        // For "Tray1,A4" the first pass tries "Tray1" and moves start to 6; the second finds no
        // comma, takes the length 8 instead and tries "A4". Stepping past the last part puts start
        // beyond the length, which ends the loop. An empty value still gets one pass and then the
        // error.
        while (start <= media->size()) {
            const size_t comma = std::min(media->find(',', start), media->size());
            if (std::optional<Paper> paper =
                    PaperNamed(media->substr(start, comma - start), ppd.sizes))
                return paper;
            start = comma + 1;
        }
        return OptionError{Named("media", *media) + ": no paper size in it"};
    }
    // This may be an empty optional, which is a result and not an error: the sheet is then left to
    // the system's paper.
    return ppd.chosen;
}

std::variant<bool, OptionError> ChooseLandscape(const Options& options) {
    bool landscape = false;
    if (const std::string* value = Find(options, "landscape")) {
        const std::optional<bool> truth = value->empty() ? true : Truth(*value);
        if (!truth)
            return OptionError{Named("landscape", *value) + ": not true or false"};
        landscape = *truth;
    }
    // Read second, so it overrides landscape: landscape=true with orientation-requested=3 ends in
    // portrait. A landscape value that is not a truth value has already been refused by then,
    // whatever stands here.
    if (const std::string* value = Find(options, "orientation-requested")) {
        if (*value == "3" || *value == "6")
            landscape = false;
        else if (*value == "4" || *value == "5")
            landscape = true;
        else
            return OptionError{Named("orientation-requested", *value) +
                               ": not 3 (portrait), 4 (landscape), 5 or 6 (reversed)"};
    }
    return landscape;
}

}  // namespace

std::variant<FilterSettings, OptionError> MapFilterOptions(const Options& options,
                                                           const PpdPapers& ppd,
                                                           const std::string& defaultFont) {
    FilterSettings settings;
    auto paper = ChoosePaper(options, ppd);
    if (auto* error = std::get_if<OptionError>(&paper))
        return *error;
    settings.paper = std::get<std::optional<Paper>>(paper);
    auto landscape = ChooseLandscape(options);
    if (auto* error = std::get_if<OptionError>(&landscape))
        return *error;
    settings.landscape = std::get<bool>(landscape);

    std::vector<std::string>& arguments = settings.arguments;
    arguments = {"--unit", "points"};
    for (const char* side : {"left", "right", "top", "bottom"}) {
        const std::string option = std::string("page-") + side;
        const std::string* value = Find(options, option);
        // A margin the job gives is passed on as its own text, not reformatted, so the parser
        // judges what the user wrote and an error quotes it.
        const std::string points = value ? *value : Points(kDefaultMarginPoints);
        if (auto error = Add(arguments, option, points, {std::string("--") + side, points}))
            return *error;
    }

    // Each of the filter's own options, with its default when the job gives none.
    struct Own {
        const char* option;
        const char* toolOption;
        std::string fallback;  // empty: the tool's own default
    };
    const Own own[] = {
        {"impagina-align", "--align", "justify"},
        {"impagina-font", "--font", defaultFont},
        {"impagina-size", "--size", Points(kDefaultSizePoints)},
        {"impagina-spacing", "--spacing", ""},
        {"impagina-tab-size", "--tab-size", ""},
    };
    for (const Own& entry : own) {
        const std::string* value = Find(options, entry.option);
        // Skipped only when the job is silent and there is no fallback. An option given with an
        // empty value still goes to the parser.
        if (!value && entry.fallback.empty())
            continue;
        const std::string given = value ? *value : entry.fallback;
        if (auto error = Add(arguments, entry.option, given, {entry.toolOption, given}))
            return *error;
    }
    if (const std::string* value = Find(options, "impagina-reflow")) {
        const std::optional<bool> reflow = value->empty() ? true : Truth(*value);
        if (!reflow)
            return OptionError{Named("impagina-reflow", *value) + ": not true or false"};
        // A false value adds nothing, since the tool's option is a bare switch that can only turn
        // reflow on.
        if (*reflow) {
            if (auto error = Add(arguments, "impagina-reflow", *value, {"--reflow"}))
                return *error;
        }
    }
    // Needs the orientation settled above. The turn is thus held twice, in the arguments and in
    // settings.landscape, and a change to one must be made to the other.
    if (settings.landscape)
        arguments.push_back("--landscape");
    return settings;
}

}  // namespace impaginatore::cli::filter
