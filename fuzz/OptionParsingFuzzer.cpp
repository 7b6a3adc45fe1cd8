// Fuzz target: the tool's option parsing. The first byte is a separator (0 for NUL); the rest
// of the input, split on it, is the argument vector after the program's name, so that options,
// values, glued values, "--", "-", empty arguments and long options with "=" all appear (a
// separator at the very end ends the last argument). The options the help text lists, and
// whether each takes a value, are learnt from the help text and the parser at start. Checks:
// - every option the help text lists is one the parser knows, and a short option acts as its
//   long one;
// - a usage error is one non-empty line without control characters;
// - options accepted hold values within what the help and the messages promise: margins finite
//   and 0 or more, the engine's unit, alignment and spacing codes, a size from 1 to 1000,
//   copies from 1 to 32767, a colour of 24 bits, tab stops 1 to 100
//   spaces apart, non-empty names, no two outputs or pictures,
//   paper sides from 1 cm to 5 m, page ranges from page 1 forwards, CUPS options with an
//   option-like name and a value, and never with an output file,
//   picture lengths more than 0 and at most 10 m, and only with a picture;
//   the files are arguments, in their order;
// - the verdict depends on nothing but the arguments: parsed again it is the same; values
//   glued to their option ("--left=1", "-n3") parse as given apart, and short options as their
//   long ones (but -o NAME=VALUE, a CUPS option that --output is not); "--" and more files
//   appended add only those files; an error on an argument stays
//   the same whatever follows it.
// Anything else, and any sanitizer report, is a finding.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "cli/HelpText.h"
#include "cli/core/Options.h"

namespace {

using impaginatore::cli::Options;
using impaginatore::cli::ParseOptions;
using impaginatore::cli::UsageError;
using Arguments = std::vector<std::string>;
using Result = std::variant<Options, UsageError>;

// The argument vector, each argument quoted with its bytes made visible.
std::string Describe(const Arguments& arguments) {
    std::string out;
    for (const std::string& argument : arguments) {
        out += " '";
        for (unsigned char c : argument) {
            if (c < 0x20 || c >= 0x7F || c == '\'' || c == '\\') {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
        out += "'";
    }
    return out;
}

[[noreturn]] void Finding(const std::string& what, const Arguments& arguments) {
    std::fprintf(stderr, "FINDING: %s\n  arguments (%zu):%s\n", what.c_str(), arguments.size(),
                 Describe(arguments).c_str());
    std::abort();
}

std::string Verdict(const Result& result) {
    if (const auto* error = std::get_if<UsageError>(&result))
        return "usage error \"" + error->message + "\"";
    return "options";
}

struct Option {
    std::string longName;  // without "--"
    bool takesValue = false;
};

// The options of the help text: long names, and the short letters written "-X, --long".
struct Table {
    std::map<std::string, Option> byLong;
    std::map<char, std::string> longOfShort;
};

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || c == '-';
}

Table LearnTable() {
    Table table;
    const std::string help = impaginatore::cli::HelpText();
    size_t lineStart = 0;
    while (lineStart < help.size()) {
        size_t lineEnd = help.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = help.size();
        const std::string line = help.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        for (size_t at = line.find("--"); at != std::string::npos; at = line.find("--", at + 2)) {
            size_t end = at + 2;
            while (end < line.size() && IsNameChar(line[end]))
                ++end;
            if (end > at + 2 && line[at + 2] != '-' &&
                (at == 0 || line[at - 1] == ' ' || line[at - 1] == '(' || line[at - 1] == ','))
                table.byLong[line.substr(at + 2, end - at - 2)].longName =
                    line.substr(at + 2, end - at - 2);
        }
        // "  -P, --printer NAME"
        const size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && line.compare(first, 1, "-") == 0 &&
            line.size() > first + 6 && line[first + 1] != '-' &&
            line.compare(first + 2, 4, ", --") == 0) {
            size_t end = first + 6;
            while (end < line.size() && IsNameChar(line[end]))
                ++end;
            table.longOfShort[line[first + 1]] = line.substr(first + 6, end - first - 6);
        }
    }
    if (table.byLong.empty())
        Finding("the help text lists no option", {});

    for (auto& [name, option] : table.byLong) {
        const std::string spelled = "--" + name;
        const Result alone = ParseOptions({spelled});
        const Result withValue = ParseOptions({spelled + "=x"});
        if (alone == Result(UsageError{spelled + " needs a value"})) {
            option.takesValue = true;
        } else if (std::holds_alternative<Options>(alone) &&
                   withValue == Result(UsageError{spelled + " takes no value"})) {
            option.takesValue = false;
        } else {
            Finding("the help text lists " + spelled + ", which the parser gives " +
                        Verdict(alone) + " alone and " + Verdict(withValue) + " with a value",
                    {spelled});
        }
    }
    for (const auto& [letter, name] : table.longOfShort) {
        const auto found = table.byLong.find(name);
        if (found == table.byLong.end())
            Finding("the help text gives -" + std::string(1, letter) + " to no option", {});
        const std::string shortSpelled = std::string("-") + letter;
        const Arguments shortForm =
            found->second.takesValue ? Arguments{shortSpelled, "1"} : Arguments{shortSpelled};
        const Arguments longForm =
            found->second.takesValue ? Arguments{"--" + name, "1"} : Arguments{"--" + name};
        if (ParseOptions(shortForm) != ParseOptions(longForm))
            Finding(shortSpelled + " does not act as --" + name, shortForm);
    }
    return table;
}

const Table& TheTable() {
    static const Table table = LearnTable();
    return table;
}

// The arguments, each glued value given apart from its option, and with `longNames` each short
// option written as its long one. Arguments from the first unknown option on stay as they are.
Arguments Spread(const Arguments& arguments, bool longNames) {
    const Table& table = TheTable();
    Arguments out;
    bool onlyFiles = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (onlyFiles || argument == "-" || argument.empty() || argument[0] != '-') {
            out.push_back(argument);
            continue;
        }
        if (argument == "--") {
            onlyFiles = true;
            out.push_back(argument);
            continue;
        }
        const Option* option = nullptr;
        std::string spelled;
        std::optional<std::string> glued;
        if (argument.rfind("--", 0) == 0) {
            const size_t equals = argument.find('=');
            const std::string name =
                argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            if (const auto found = table.byLong.find(name); found != table.byLong.end())
                option = &found->second;
            spelled = "--" + name;
            if (equals != std::string::npos)
                glued = argument.substr(equals + 1);
        } else {
            const auto found = table.longOfShort.find(argument[1]);
            if (found != table.longOfShort.end())
                option = &table.byLong.at(found->second);
            if (argument.size() > 2)
                glued = argument.substr(2);
            // -o NAME=VALUE is a CUPS option, which --output is not.
            const std::string* value = glued ? &*glued
                                       : i + 1 < arguments.size() ? &arguments[i + 1]
                                                                  : nullptr;
            const bool cupsOption = option && option->longName == "output" && value &&
                                    impaginatore::cli::IsCupsOptionArgument(*value);
            spelled = option && longNames && !cupsOption ? "--" + option->longName
                                                         : argument.substr(0, 2);
        }
        if (!option || (glued && !option->takesValue)) {
            // An error at this argument: the rest as it is.
            out.insert(out.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i),
                       arguments.end());
            break;
        }
        out.push_back(spelled);
        if (glued)
            out.push_back(*glued);
        else if (option->takesValue && i + 1 < arguments.size())
            out.push_back(arguments[++i]);
    }
    return out;
}

bool HasControl(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

bool IsSubsequence(const Arguments& part, const Arguments& whole) {
    size_t next = 0;
    for (const std::string& argument : whole) {
        if (next < part.size() && part[next] == argument)
            ++next;
    }
    return next == part.size();
}

void CheckRanges(const Options& o, const Arguments& arguments) {
    for (const std::optional<float>* margin : {&o.left, &o.right, &o.top, &o.bottom}) {
        if (*margin && !(std::isfinite(**margin) && **margin >= 0))
            Finding("a margin of " + std::to_string(**margin) + " accepted", arguments);
    }
    if (o.unit != 1 && o.unit != 2 && !(o.unit >= 4 && o.unit <= 7))
        Finding("unit code " + std::to_string(o.unit) + " accepted", arguments);
    if (o.align && !(*o.align >= 0 && *o.align <= 3))
        Finding("alignment code " + std::to_string(*o.align) + " accepted", arguments);
    if (o.spacing && !(*o.spacing >= 1 && *o.spacing <= 3))
        Finding("line spacing " + std::to_string(*o.spacing) + " accepted", arguments);
    if (o.size && !(std::isfinite(*o.size) && *o.size >= 1 && *o.size <= 1000))
        Finding("font size " + std::to_string(*o.size) + " accepted", arguments);
    if (o.copies && !(*o.copies >= 1 && *o.copies <= 32767))
        Finding(std::to_string(*o.copies) + " copies accepted", arguments);
    if (o.color && !(*o.color >= 0 && *o.color <= 0xFFFFFF))
        Finding("colour " + std::to_string(*o.color) + " accepted", arguments);
    if (!(o.tabSize >= 1 && o.tabSize <= 100))
        Finding("a tab size of " + std::to_string(o.tabSize) + " accepted", arguments);
    for (const int32_t align : {o.headerAlign, o.footerAlign}) {
        if (!(align >= 0 && align <= 2))
            Finding("header or footer alignment " + std::to_string(align) + " accepted", arguments);
    }
    for (const std::optional<std::string>* name :
         {&o.printer, &o.output, &o.font, &o.picture, &o.pictureBeside, &o.encoding}) {
        if (*name && (*name)->empty())
            Finding("an empty name accepted", arguments);
    }
    if ((o.printer && o.output) || (o.preview && o.output) || (o.picture && o.pictureBeside))
        Finding("two outputs or two pictures accepted", arguments);
    if (o.paper) {
        for (const double side : {o.paper->WidthMm(), o.paper->HeightMm()}) {
            if (!(side >= 10 && side <= 5000))
                Finding("a paper side of " + std::to_string(side) + " mm accepted", arguments);
        }
    }
    for (const impaginatore::cli::PageSpan& span : o.pages) {
        if (span.first < 1 || span.last < span.first)
            Finding("the page range " + std::to_string(span.first) + "-" +
                        std::to_string(span.last) + " accepted",
                    arguments);
    }
    for (const impaginatore::cli::CupsOption& option : o.cupsOptions) {
        if (!impaginatore::cli::IsCupsOptionArgument(option.name + "=") || option.value.empty())
            Finding("the CUPS option '" + option.name + "=" + option.value + "' accepted",
                    arguments);
    }
    if (!o.cupsOptions.empty() && o.output)
        Finding("CUPS options accepted for an output file", arguments);
    for (const std::optional<double>* length : {&o.pictureWidth, &o.pictureHeight}) {
        if (*length && !(std::isfinite(**length) && **length > 0 && **length <= 1e6))
            Finding("a picture length of " + std::to_string(**length) + " accepted", arguments);
    }
    if ((o.pictureWidth || o.pictureHeight) && !o.picture && !o.pictureBeside)
        Finding("a picture size accepted without a picture", arguments);
    if (!IsSubsequence(o.files, arguments))
        Finding("the files are not arguments in their order", arguments);
}

void Compare(const Result& expected, const Result& got, const std::string& what,
             const Arguments& arguments) {
    if (got != expected)
        Finding(what + ": " + Verdict(got) + " instead of " + Verdict(expected), arguments);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheTable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const char separator = static_cast<char>(data[0]);
    Arguments arguments;
    std::string argument;
    for (size_t i = 1; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == separator) {
            arguments.push_back(argument);
            argument.clear();
        } else {
            argument += c;
        }
    }
    if (!argument.empty())
        arguments.push_back(argument);

    const Result result = ParseOptions(arguments);
    if (const auto* error = std::get_if<UsageError>(&result)) {
        if (error->message.empty())
            Finding("an empty usage error", arguments);
        if (HasControl(error->message))
            Finding("a usage error of more than one plain line: " + error->message, arguments);
    } else {
        CheckRanges(std::get<Options>(result), arguments);
    }

    const Arguments copy(arguments.begin(), arguments.end());
    Compare(result, ParseOptions(copy), "parsed again", arguments);

    const Result apart = ParseOptions(Spread(arguments, false));
    Compare(result, apart, "glued values given apart", arguments);
    const Result longNamed = ParseOptions(Spread(arguments, true));
    if (std::holds_alternative<Options>(result) || std::holds_alternative<Options>(longNamed))
        Compare(result, longNamed, "short options as long ones", arguments);

    const auto* options = std::get_if<Options>(&result);
    bool terminated = false;
    for (const std::string& a : arguments)
        terminated = terminated || a == "--";
    if (options && !terminated) {
        Arguments more = arguments;
        for (const char* file : {"--", "--bold", "-", "", "-P"})
            more.push_back(file);
        Options expected = *options;
        expected.files.insert(expected.files.end(), more.end() - 4, more.end());
        Compare(expected, ParseOptions(more), "files appended after --", arguments);
    }

    // An error found in the loop over the arguments, not one of what they ask together nor a
    // missing value at the end, is the first wrong argument's.
    const auto* error = std::get_if<UsageError>(&result);
    if (error && error->message.find("cannot be used together") == std::string::npos &&
        !error->message.ends_with(" needs a value")) {
        Arguments more = arguments;
        for (const char* extra : {"--bold", "file", "--unit", "cm", "-o", "x.pdf", "--"})
            more.push_back(extra);
        Compare(result, ParseOptions(more), "arguments appended after an error", arguments);
    }
    return 0;
}
