/*
 * Turns the command line's arguments into an Options value, or into a UsageError that says what is
 * wrong with them. A table pairs the name of an option with a handler that checks the option's
 * text and writes its field, answering nothing when it accepts and a reason when it does not.
 * ParseOptions walks the arguments, looks the option up by name, abbreviation or letter, gives the
 * handler its value and returns at the first refusal. Clashes between options are checked after
 * the last argument, so they do not depend on the order in which the options were written.
 */
#include "cli/core/Options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <string_view>

#include "cli/core/IconvDecoding.h"

#include "cli/core/Escaping.h"

namespace impaginatore::cli {

namespace {

// What a handler says about its value: nothing when it was accepted, else why not.
using Verdict = std::optional<std::string>;
using Handler = std::function<Verdict(Options&, const std::string&)>;

// One row of the table. `takesValue` alone decides whether the parser takes text from the command
// line for the option; the handler of a row without it is called with an empty string.
struct OptionDefinition {
    const char* name;  // the long name, without "--"
    char shortName;    // 0 when there is none
    bool takesValue;
    Handler apply;
};

// Overwrites the action chosen before, without complaint: `apply` in ParseOptions compares the
// action before and after the handler and refuses a second, different one there.
Verdict SetAction(Options& options, Action action) {
    options.action = action;
    return std::nullopt;
}

// A margin: a decimal number, 0 or more, that fits a 32-bit float.
Verdict ParseMargin(const std::string& text, std::optional<float>& margin) {
    // The range is checked while the number is still a double, because converting one beyond
    // float's range is undefined. The unit plays no part here: --unit may come later on the
    // command line, so the number is kept as typed.
    const std::optional<double> value = ParseDecimal(text);
    if (!value || *value < 0 || *value > std::numeric_limits<float>::max())
        return "'" + text + "' is not a margin (a number, 0 or more)";
    margin = static_cast<float>(*value);
    return std::nullopt;
}

// A whole number between `low` and `high`.
std::optional<long> ParseWhole(const std::string& text, long low, long high) {
    // The whole text has to be the number: "2x" stops before its end and is refused, as are a
    // leading space and a plus sign, which from_chars does not take. A number too large for a long
    // comes back as an error, not wrapped round.
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < low || value > high)
        return std::nullopt;
    return value;
}

// The "#" may be left out, but there must be six digits. Red goes into the lowest byte and blue
// into the third, the reverse of the text: "#FF8000" is red 255, green 128, blue 0, stored as 255
// + 256 * 128 = 33023.
Verdict ParseColour(const std::string& text, Options& options) {
    const std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    unsigned value = 0;
    const char* end = hex.data() + hex.size();
    const auto [stop, error] = std::from_chars(hex.data(), end, value, 16);
    if (hex.size() != 6 || error != std::errc() || stop != end)
        return "'" + text + "' is not a colour (#RRGGBB)";
    const unsigned red = value >> 16, green = (value >> 8) & 0xFF, blue = value & 0xFF;
    options.color = static_cast<int32_t>(red + 256 * green + 65536 * blue);
    return std::nullopt;
}

// Picks `text` among `names`; the result is its index.
std::optional<int32_t> Choose(const std::string& text, const std::vector<std::string>& names) {
    // The match is exact, capitals included. Callers store the index or look a code up with it, so
    // the order of their lists carries meaning.
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == text)
            return static_cast<int32_t>(i);
    }
    return std::nullopt;
}

// Joins the names for a refusal, as in "left|right|center". Callers pass the list they gave to
// Choose, so the message shows exactly what would have been accepted.
std::string Listed(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : "|") + name;
    return list;
}

// A header's or footer's place: left, right or centre, as the engine's Align codes.
Verdict ParseEdgeAlign(const std::string& text, int32_t& align) {
    // The position in this list is the code that is stored: left 0, right 1, center 2. Reordering
    // the names would change where headers and footers stand.
    static const std::vector<std::string> names = {"left", "right", "center"};
    const std::optional<int32_t> index = Choose(text, names);
    if (!index)
        return "'" + text + "' is not an alignment (" + Listed(names) + ")";
    align = *index;
    return std::nullopt;
}

// The field is assigned before it is tested, so a refused length leaves it empty. The stored
// number is in ParseLength's single unit, whatever unit was typed.
Verdict ParsePictureLength(const std::string& text, std::optional<double>& length) {
    length = ParseLength(text);
    if (!length)
        return "'" + text +
               "' is not a length (a number more than 0 with its unit: cm, mm, in or pt)";
    return std::nullopt;
}

// Built on the first call and not changed afterwards, which is what lets FindLong and FindShort
// hand out pointers to its rows. Names and letters have to be unique, since both searches stop at
// the first exact match.
const std::vector<OptionDefinition>& Definitions() {
    static const std::vector<OptionDefinition> definitions = {
        {"help", 'h', false, [](Options& o, auto&) { return SetAction(o, Action::Help); }},
        {"version", 'V', false, [](Options& o, auto&) { return SetAction(o, Action::Version); }},
        {"list-printers", 0, false,
         [](Options& o, auto&) { return SetAction(o, Action::ListPrinters); }},
        {"fit", 0, false, [](Options& o, auto&) { return SetAction(o, Action::Fit); }},
        {"count-pages", 0, false,
         [](Options& o, auto&) { return SetAction(o, Action::CountPages); }},
        {"printer", 'P', true,
         [](Options& o, const std::string& v) -> Verdict {
             // An empty value can get this far, from "--printer=" or from an empty argument after
             // the option, so handlers that need a name test for it.
             if (v.empty())
                 return std::string("a printer needs a name");
             o.printer = v;
             return std::nullopt;
         }},
        {"output", 'o', true,
         [](Options& o, const std::string& v) -> Verdict {
             // A short -o arrives here only when its value does not read as CUPS options; `apply`
             // in ParseOptions takes those away first.
             if (v.empty())
                 return std::string("an output file needs a name");
             o.output = v;
             return std::nullopt;
         }},
        {"preview", 0, false,
         [](Options& o, auto&) -> Verdict {
             o.preview = true;
             return std::nullopt;
         }},
        {"margins", 0, true,
         [](Options& o, const std::string& v) -> Verdict {
             // Starts with one empty part and opens another at each comma, so n commas give n + 1
             // parts. "1,2,,4" does give four, but the empty third is then refused by ParseMargin.
             // Spaces are kept, so "1, 2,3,4" is refused too.
             std::vector<std::string> parts(1);
             for (char c : v) {
                 if (c == ',')
                     parts.emplace_back();
                 else
                     parts.back() += c;
             }
             if (parts.size() != 4)
                 return "'" + v + "' is not four margins (LEFT,RIGHT,TOP,BOTTOM)";
             // In the order the usage message promises. These are the same fields that --left,
             // --right, --top and --bottom set, so the later option wins: "--margins 10,10,20,20
             // --left 5" leaves a left margin of 5.
             std::optional<float>* targets[] = {&o.left, &o.right, &o.top, &o.bottom};
             for (size_t i = 0; i < 4; ++i) {
                 // A refusal at the third part leaves the first two stored, but ParseOptions then
                 // returns the error in place of the options.
                 if (Verdict verdict = ParseMargin(parts[i], *targets[i]))
                     return verdict;
             }
             return std::nullopt;
         }},
        {"left", 0, true, [](Options& o, const std::string& v) { return ParseMargin(v, o.left); }},
        {"right", 0, true,
         [](Options& o, const std::string& v) { return ParseMargin(v, o.right); }},
        {"top", 0, true, [](Options& o, const std::string& v) { return ParseMargin(v, o.top); }},
        {"bottom", 0, true,
         [](Options& o, const std::string& v) { return ParseMargin(v, o.bottom); }},
        {"unit", 0, true,
         [](Options& o, const std::string& v) -> Verdict {
             static const std::vector<std::string> names = {"twips",  "points", "characters",
                                                            "inches", "mm",     "cm"};
             // Matched to `names` by position: "mm" is at index 4 and becomes 6. The codes skip 3,
             // so the index itself cannot serve, and a name added above needs its code at the same
             // place here.
             static const int32_t codes[] = {1, 2, 4, 5, 6, 7};
             const std::optional<int32_t> index = Choose(v, names);
             if (!index)
                 return "'" + v + "' is not a unit (" + Listed(names) + ")";
             o.unit = codes[*index];
             return std::nullopt;
         }},
        {"align", 0, true,
         [](Options& o, const std::string& v) -> Verdict {
             // As in ParseEdgeAlign the index is the stored code, with "justify" as 3. The two
             // lists must keep their first three names in step.
             static const std::vector<std::string> names = {"left", "right", "center", "justify"};
             o.align = Choose(v, names);
             if (!o.align)
                 return "'" + v + "' is not an alignment (" + Listed(names) + ")";
             return std::nullopt;
         }},
        {"justify-last-line", 0, false,
         [](Options& o, auto&) -> Verdict {
             o.justifyLastLine = true;
             return std::nullopt;
         }},
        {"spacing", 0, true,
         [](Options& o, const std::string& v) -> Verdict {
             const std::optional<long> value = ParseWhole(v, 1, 3);
             if (!value)
                 return "'" + v + "' is not a line spacing (1, 2 or 3)";
             o.spacing = static_cast<int32_t>(*value);
             return std::nullopt;
         }},
        {"font", 0, true,
         [](Options& o, const std::string& v) -> Verdict {
             if (v.empty())
                 return std::string("a font needs a name");
             o.font = v;
             return std::nullopt;
         }},
        {"size", 0, true,
         [](Options& o, const std::string& v) -> Verdict {
             // Fractions are accepted, so 10.5 is a valid size.
             const std::optional<double> value = ParseDecimal(v);
             if (!value || *value < 1 || *value > 1000)
                 return "'" + v + "' is not a font size (points, from 1 to 1000)";
             o.size = *value;
             return std::nullopt;
         }},
        {"bold", 0, false,
         [](Options& o, auto&) -> Verdict {
             o.bold = true;
             return std::nullopt;
         }},
        {"italic", 0, false,
         [](Options& o, auto&) -> Verdict {
             o.italic = true;
             return std::nullopt;
         }},
        {"color", 0, true, [](Options& o, const std::string& v) { return ParseColour(v, o); }},
        {"copies", 'n', true,
         [](Options& o, const std::string& v) -> Verdict {
             // The upper limit is the largest int16_t, so the narrowing below cannot change the
             // number.
             const std::optional<long> value = ParseWhole(v, 1, 32767);
             if (!value)
                 return "'" + v + "' is not a number of copies (from 1 to 32767)";
             o.copies = static_cast<int16_t>(*value);
             return std::nullopt;
         }},
        {"landscape", 0, false,
         [](Options& o, auto&) -> Verdict {
             o.landscape = true;
             return std::nullopt;
         }},
        {"paper", 0, true,
         [](Options& o, const std::string& v) -> Verdict {
             // The parser answers either a paper or a Refusal, whose `why` is appended straight
             // after the quoted value and so has to read as the rest of that sentence. --pages and
             // the CUPS options follow the same pattern.
             auto paper = ParsePaper(v);
             if (const auto* refusal = std::get_if<Refusal>(&paper))
                 return "'" + v + "' " + refusal->why;
             o.paper = std::get<Paper>(paper);
             return std::nullopt;
         }},
        {"pages", 0, true,
         [](Options& o, const std::string& v) -> Verdict {
             auto pages = ParsePageRanges(v);
             if (const auto* refusal = std::get_if<Refusal>(&pages))
                 return "'" + v + "' " + refusal->why;
             o.pages = std::get<std::vector<PageSpan>>(pages);
             return std::nullopt;
         }},
        {"sides", 0, true,
         [](Options& o, const std::string& v) -> Verdict {
             o.sides = ParseSides(v);
             if (!o.sides)
                 return "'" + v +
                        "' is not a way to print the sides "
                        "(one-sided|two-sided-long-edge|two-sided-short-edge)";
             return std::nullopt;
         }},
        {"collate", 0, false,
         [](Options& o, auto&) -> Verdict {
             // Shares its field with --no-collate: when both are given, the later one stands.
             o.collate = true;
             return std::nullopt;
         }},
        {"no-collate", 0, false,
         [](Options& o, auto&) -> Verdict {
             o.collate = false;
             return std::nullopt;
         }},
        {"title", 't', true,
         [](Options& o, const std::string& v) -> Verdict {
             // Taken as it is, even when empty, as the header and footer texts are.
             o.title = v;
             return std::nullopt;
         }},
        {"encoding", 0, true,
         [](Options& o, const std::string& v) -> Verdict {
             // OpenInput treats an empty encoding name as none given and goes by the bytes, so an
             // empty name has to be caught as a mistake here.
             if (v.empty())
                 return std::string("an encoding needs a name");
             // Asking iconv now makes an unknown name a usage error of this option.
             if (!IconvKnows(v))
                 return UnknownEncoding(v);
             o.encoding = v;
             return std::nullopt;
         }},
        {"picture", 0, true,
         [](Options& o, const std::string& v) -> Verdict {
             if (v.empty())
                 return std::string("a picture needs a file name");
             o.picture = v;
             return std::nullopt;
         }},
        {"picture-beside", 0, true,
         [](Options& o, const std::string& v) -> Verdict {
             if (v.empty())
                 return std::string("a picture needs a file name");
             // Kept apart from the --picture field so that CheckTogether can tell that both were
             // given.
             o.pictureBeside = v;
             return std::nullopt;
         }},
        {"picture-width", 0, true,
         [](Options& o, const std::string& v) { return ParsePictureLength(v, o.pictureWidth); }},
        {"picture-height", 0, true,
         [](Options& o, const std::string& v) { return ParsePictureLength(v, o.pictureHeight); }},
        {"reflow", 0, false,
         [](Options& o, auto&) -> Verdict {
             o.reflow = true;
             return std::nullopt;
         }},
        {"header", 0, true,
         [](Options& o, const std::string& v) -> Verdict {
             o.header = v;
             return std::nullopt;
         }},
        {"footer", 0, true,
         [](Options& o, const std::string& v) -> Verdict {
             o.footer = v;
             return std::nullopt;
         }},
        {"header-align", 0, true,
         [](Options& o, const std::string& v) { return ParseEdgeAlign(v, o.headerAlign); }},
        {"footer-align", 0, true,
         [](Options& o, const std::string& v) { return ParseEdgeAlign(v, o.footerAlign); }},
        {"tab-size", 0, true,
         [](Options& o, const std::string& v) -> Verdict {
             // A tab size of 0 would leave no distance between stops, hence the lower limit of 1.
             const std::optional<long> value = ParseWhole(v, 1, 100);
             if (!value)
                 return "'" + v + "' is not a tab size (spaces between stops, from 1 to 100)";
             o.tabSize = static_cast<int32_t>(*value);
             return std::nullopt;
         }},
        {"quiet", 'q', false,
         [](Options& o, auto&) -> Verdict {
             o.quiet = true;
             return std::nullopt;
         }},
    };
    return definitions;
}

// The option a long name stands for: the option of exactly that name, else the one option whose
// name it begins (an abbreviation, "--cop" for --copies). Every option it begins, when more than
// one does; none when no option has such a name.
std::vector<const OptionDefinition*> FindLong(const std::string& name) {
    // An exact name wins at once and drops the candidates gathered so far, so "--picture" is found
    // although --picture-beside, --picture-width and --picture-height begin with it. "--col"
    // yields both --color and --collate, in table order, which the caller reports as ambiguous.
    std::vector<const OptionDefinition*> candidates;
    for (const OptionDefinition& definition : Definitions()) {
        if (name == definition.name)
            return {&definition};
        // The name is empty for an argument such as "--=x". An empty text begins every name, so
        // without this test the whole table would be listed as candidates.
        if (!name.empty() && std::string_view(definition.name).starts_with(name))
            candidates.push_back(&definition);
    }
    return candidates;
}

const OptionDefinition* FindShort(char name) {
    for (const OptionDefinition& definition : Definitions()) {
        // Rows without a letter hold 0, so the first test keeps a null character in an argument
        // from matching one of them.
        if (definition.shortName != 0 && definition.shortName == name)
            return &definition;
    }
    return nullptr;
}

// A usage error with the control characters of the arguments it quotes written as escapes
// (\n, \r, \t, \xHH), so that it stays one line and sends the terminal nothing but text.
UsageError Refused(const std::string& message) {
    // Needed wherever a message repeats what the user typed. Messages built from option names
    // alone make a UsageError directly.
    return UsageError{WithControlsEscaped(message)};
}

// Gives the full name from the table, so a bad value after "--cop" or "-n" is reported under
// --copies.
std::string Spelling(const OptionDefinition& definition) {
    return std::string("--") + definition.name;
}

std::string CandidatesOf(const std::vector<const OptionDefinition*>& candidates) {
    std::string list;
    for (const OptionDefinition* definition : candidates)
        list += (list.empty() ? "" : ", ") + Spelling(*definition);
    return list;
}

// "-o NAME=VALUE": CUPS options, split as lp splits them.
Verdict AddCupsOptions(Options& options, const std::string& text) {
    // The text is split completely before anything is added, so a refused one adds nothing.
    // Accepted options go after those of earlier -o arguments, and a name given twice is kept
    // twice.
    auto split = SplitCupsOptions(text);
    if (const auto* refusal = std::get_if<Refusal>(&split))
        return "'" + text + "' " + refusal->why;
    for (CupsOption& option : std::get<std::vector<CupsOption>>(split))
        options.cupsOptions.push_back(std::move(option));
    return std::nullopt;
}

// Combinations that each option alone cannot see.
std::optional<UsageError> CheckTogether(const Options& options) {
    // Reports the first clash found, in the order of these tests.
    if (options.printer && options.output)
        return UsageError{"--printer and --output cannot be used together"};
    if (options.preview && options.output)
        return UsageError{"--preview and --output cannot be used together"};
    if (options.picture && options.pictureBeside)
        return UsageError{"--picture and --picture-beside cannot be used together"};
    if (!options.cupsOptions.empty() && options.output) {
        // Quotes just the first CUPS option as the example. Its name and value come from the user,
        // hence Refused.
        const CupsOption& first = options.cupsOptions.front();
        return Refused("-o " + first.name + "=" + first.value +
                       " only applies to a printer queue, not to --output");
    }
    if ((options.pictureWidth || options.pictureHeight) && !options.picture &&
        !options.pictureBeside) {
        // When both lengths were given, the message names the width.
        return UsageError{
            std::string(options.pictureWidth ? "--picture-width" : "--picture-height") +
            " needs --picture or --picture-beside"};
    }
    return std::nullopt;
}

}  // namespace

// The fixed format has no exponent, so "1e3" stops at the "e" and is refused. The separator is a
// point whatever the locale: "1,5" is refused as well.
std::optional<double> ParseDecimal(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const char* begin = text.data();
    if (begin != end && *begin == '+')
        ++begin;  // from_chars refuses a plus sign; people write one
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::fixed);
    // from_chars also reads "inf" and "nan" as numbers, which isfinite turns away. A lone "+"
    // leaves nothing to parse and fails through the error code.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Returns the length in hundredths of a millimetre, whatever unit it was typed in. "2.5 in"
// matches the suffix "in", loses the space before it and gives 2.5 * 2540 = 6350.
std::optional<double> ParseLength(const std::string& text) {
    struct Unit {
        const char* name;
        double himetric;  // in one of it
    };
    static constexpr Unit kUnits[] = {{"cm", 1000}, {"mm", 100}, {"in", 2540}, {"pt", 2540.0 / 72}};
    constexpr double kLongest = 1e6;  // 10 m
    for (const Unit& unit : kUnits) {
        const std::string suffix = unit.name;
        // A text no longer than the suffix has no number before it, so a bare "cm" is passed over;
        // the test also keeps the subtraction below from wrapping.
        if (text.size() <= suffix.size() ||
            text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::string number = text.substr(0, text.size() - suffix.size());
        // Drops one space between number and unit. With two, ParseDecimal meets the other and
        // refuses the text.
        if (!number.empty() && number.back() == ' ')
            number.pop_back();
        const std::optional<double> value = ParseDecimal(number);
        // The limit applies to the converted length, so it is the same for all units: 1000 cm is
        // just allowed and 1001 cm is not.
        if (!value || *value <= 0 || *value * unit.himetric > kLongest)
            return std::nullopt;
        return *value * unit.himetric;
    }
    // Reached when no unit matched. A plain "10" ends here, since no unit is assumed.
    return std::nullopt;
}

std::variant<Options, UsageError> ParseOptions(const std::vector<std::string>& arguments) {
    Options options;
    bool onlyFiles = false;     // after "--"
    std::string actionSpelled;  // the option that chose the action, such as --fit
    // Gives `definition` its value, the next argument when `value` has none. `spelled` is the
    // option as written, for a missing value; `shortForm` tells -o from --output.
    size_t i = 0;
    // Works on the loop's own `i`: when it takes the next argument as the value it steps over it,
    // so the loop does not read it again as a file or an option.
    const auto apply = [&](const OptionDefinition& definition, std::optional<std::string> value,
                           const std::string& spelled, bool shortForm) -> std::optional<UsageError> {
        if (definition.takesValue && !value) {
            if (i + 1 >= arguments.size())
                return Refused(spelled + " needs a value");
            // The next argument is taken whatever it looks like: "--title --quiet" sets the title
            // to "--quiet".
            value = arguments[++i];
        }
        // Catches "--quiet=yes". Short options do not come here with a value unless they take one.
        if (!definition.takesValue && value)
            return UsageError{Spelling(definition) + " takes no value"};
        // The value is present at this point, since -o takes one and a missing one has already
        // been refused. A file whose name reads as a CUPS option can still be given as
        // --output=NAME, which skips this test.
        if (shortForm && definition.shortName == 'o' && IsCupsOptionArgument(*value)) {
            if (Verdict verdict = AddCupsOptions(options, *value))
                return Refused("-o: " + *verdict);
            return std::nullopt;
        }
        // Remembered to notice a handler that changes the action. Repeating one, as in "--fit
        // --fit", changes nothing and passes; "--fit --count-pages" is refused with both names.
        const Action before = options.action;
        if (Verdict verdict = definition.apply(options, value.value_or("")))
            return Refused(Spelling(definition) + ": " + *verdict);
        // One action a run: the answer to one would hide the other's.
        if (options.action != before) {
            if (!actionSpelled.empty()) {
                return UsageError{actionSpelled + " and " + Spelling(definition) +
                                  " cannot be used together"};
            }
            actionSpelled = Spelling(definition);
        }
        return std::nullopt;
    };
    for (; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Files and options may be mixed freely until "--". A lone "-" counts as a file, which
        // OpenInput reads as standard input, and so does an empty argument.
        if (onlyFiles || argument == "-" || argument.empty() || argument[0] != '-') {
            options.files.push_back(argument);
            continue;
        }
        // Tested after `onlyFiles`, so a second "--" is taken as a file name.
        if (argument == "--") {
            onlyFiles = true;
            continue;
        }

        if (argument.rfind("--", 0) == 0) {
            // The first "=" is the divider and later ones belong to the value: "--title=a=b" sets
            // "a=b". In "--copies=2" it stands at index 8, which leaves 8 - 2 = 6 characters of
            // name.
            const size_t equals = argument.find('=');
            const std::string name =
                argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            // No value and an empty value are different: "--title=" gives an empty title, while
            // "--title" takes the next argument.
            std::optional<std::string> value;  // given in the same argument
            if (equals != std::string::npos)
                value = argument.substr(equals + 1);
            const std::vector<const OptionDefinition*> found = FindLong(name);
            if (found.empty())
                return Refused("unknown option --" + name + " (see --help)");
            if (found.size() > 1)
                return Refused("--" + name + " is ambiguous: " + CandidatesOf(found));
            if (auto error = apply(*found.front(), value, Spelling(*found.front()), false))
                return *error;
            continue;
        }
        // Short options, bundled as getopt takes them: "-qn2" is -q -n 2; an option that takes
        // a value takes the rest of the argument, or else the next one.
        for (size_t letter = 1; letter < argument.size(); ++letter) {
            const OptionDefinition* definition = FindShort(argument[letter]);
            if (!definition)
                return Refused("unknown option " + argument + " (see --help)");
            std::optional<std::string> value;
            // The rest is taken literally, without looking for "=": "-n=2" gives the value "=2",
            // which is then refused as a number of copies.
            if (definition->takesValue && letter + 1 < argument.size())
                value = argument.substr(letter + 1);
            if (auto error = apply(*definition, value, std::string("-") + argument[letter], true))
                return *error;
            // The remaining characters were this option's value, so they must not be read as more
            // letters.
            if (definition->takesValue)
                break;
        }
    }
    // Has to wait until the last argument is read: --picture-width may come before the --picture
    // it needs.
    if (std::optional<UsageError> error = CheckTogether(options))
        return *error;
    return options;
}

}  // namespace impaginatore::cli
