#include "cli/core/Options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

namespace impaginatore::cli {

namespace {

// What a handler says about its value: nothing when it was accepted, else why not.
using Verdict = std::optional<std::string>;
using Handler = std::function<Verdict(Options&, const std::string&)>;

struct OptionDefinition {
    const char* name;  // the long name, without "--"
    char shortName;    // 0 when there is none
    bool takesValue;
    Handler apply;
};

Verdict SetAction(Options& options, Action action) {
    options.action = action;
    return std::nullopt;
}

// A margin: a decimal number, 0 or more, that fits a 32-bit float.
Verdict ParseMargin(const std::string& text, std::optional<float>& margin) {
    const std::optional<double> value = ParseDecimal(text);
    if (!value || *value < 0 || *value > std::numeric_limits<float>::max())
        return "'" + text + "' is not a margin (a number, 0 or more)";
    margin = static_cast<float>(*value);
    return std::nullopt;
}

// A whole number between `low` and `high`.
std::optional<long> ParseWhole(const std::string& text, long low, long high) {
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < low || value > high)
        return std::nullopt;
    return value;
}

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
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == text)
            return static_cast<int32_t>(i);
    }
    return std::nullopt;
}

std::string Listed(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : "|") + name;
    return list;
}

// A header's or footer's place: left, right or centre, as the engine's Align codes.
Verdict ParseEdgeAlign(const std::string& text, int32_t& align) {
    static const std::vector<std::string> names = {"left", "right", "center"};
    const std::optional<int32_t> index = Choose(text, names);
    if (!index)
        return "'" + text + "' is not an alignment (" + Listed(names) + ")";
    align = *index;
    return std::nullopt;
}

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
             if (v.empty())
                 return std::string("a printer needs a name");
             o.printer = v;
             return std::nullopt;
         }},
        {"output", 'o', true,
         [](Options& o, const std::string& v) -> Verdict {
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
             std::vector<std::string> parts(1);
             for (char c : v) {
                 if (c == ',')
                     parts.emplace_back();
                 else
                     parts.back() += c;
             }
             if (parts.size() != 4)
                 return "'" + v + "' is not four margins (LEFT,RIGHT,TOP,BOTTOM)";
             std::optional<float>* targets[] = {&o.left, &o.right, &o.top, &o.bottom};
             for (size_t i = 0; i < 4; ++i) {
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
             static const int32_t codes[] = {1, 2, 4, 5, 6, 7};
             const std::optional<int32_t> index = Choose(v, names);
             if (!index)
                 return "'" + v + "' is not a unit (" + Listed(names) + ")";
             o.unit = codes[*index];
             return std::nullopt;
         }},
        {"align", 0, true,
         [](Options& o, const std::string& v) -> Verdict {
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
        {"title", 't', true,
         [](Options& o, const std::string& v) -> Verdict {
             o.title = v;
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
             o.pictureBeside = v;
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

const OptionDefinition* FindLong(const std::string& name) {
    for (const OptionDefinition& definition : Definitions()) {
        if (name == definition.name)
            return &definition;
    }
    return nullptr;
}

const OptionDefinition* FindShort(char name) {
    for (const OptionDefinition& definition : Definitions()) {
        if (definition.shortName != 0 && definition.shortName == name)
            return &definition;
    }
    return nullptr;
}

// A usage error with the control characters of the arguments it quotes written as escapes
// (\n, \r, \t, \xHH), so that it stays one line and sends the terminal nothing but text.
UsageError Refused(const std::string& message) {
    UsageError error;
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            error.message += c;
        } else if (c == '\n') {
            error.message += "\\n";
        } else if (c == '\r') {
            error.message += "\\r";
        } else if (c == '\t') {
            error.message += "\\t";
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            error.message += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0x0F]};
        }
    }
    return error;
}

std::string Spelling(const OptionDefinition& definition) {
    return std::string("--") + definition.name;
}

// Combinations that each option alone cannot see.
std::optional<UsageError> CheckTogether(const Options& options) {
    if (options.printer && options.output)
        return UsageError{"--printer and --output cannot be used together"};
    if (options.preview && options.output)
        return UsageError{"--preview and --output cannot be used together"};
    if (options.picture && options.pictureBeside)
        return UsageError{"--picture and --picture-beside cannot be used together"};
    return std::nullopt;
}

}  // namespace

std::optional<double> ParseDecimal(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const char* begin = text.data();
    if (begin != end && *begin == '+')
        ++begin;  // from_chars refuses a plus sign; people write one
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::variant<Options, UsageError> ParseOptions(const std::vector<std::string>& arguments) {
    Options options;
    bool onlyFiles = false;  // after "--"
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (onlyFiles || argument == "-" || argument.empty() || argument[0] != '-') {
            options.files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            onlyFiles = true;
            continue;
        }

        const OptionDefinition* definition = nullptr;
        std::optional<std::string> value;  // given in the same argument
        std::string spelled;
        if (argument.rfind("--", 0) == 0) {
            const size_t equals = argument.find('=');
            const std::string name =
                argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            if (equals != std::string::npos)
                value = argument.substr(equals + 1);
            definition = FindLong(name);
            spelled = "--" + name;
        } else {
            definition = FindShort(argument[1]);
            spelled = argument.substr(0, 2);
            if (argument.size() > 2) {
                if (!definition || !definition->takesValue)
                    return Refused("unknown option " + argument + " (see --help)");
                value = argument.substr(2);
            }
        }
        if (!definition)
            return Refused("unknown option " + spelled + " (see --help)");
        if (definition->takesValue && !value) {
            if (i + 1 >= arguments.size())
                return Refused(spelled + " needs a value");
            value = arguments[++i];
        }
        if (!definition->takesValue && value)
            return UsageError{Spelling(*definition) + " takes no value"};
        if (Verdict verdict = definition->apply(options, value.value_or("")))
            return Refused(Spelling(*definition) + ": " + *verdict);
    }
    if (std::optional<UsageError> error = CheckTogether(options))
        return *error;
    return options;
}

}  // namespace impaginatore::cli
