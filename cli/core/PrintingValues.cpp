/*
 * Turns the text of printing options into checked values: paper sizes, page ranges, sides and CUPS
 * options. A parser either returns a value that passed its checks or turns the text down,
 * ParseSides with nullopt and the others with a Refusal whose message has no subject, so that it
 * reads on after whatever the caller names first. Nothing is kept between calls, so they may come
 * in any order. Letters, digits and spaces are tested as ASCII by the helpers here, whatever the
 * locale. SplitCupsOptions and ReadValue share one position in the text, which both only move
 * forward.
 */
#include "cli/core/PrintingValues.h"

#include <array>
#include <charconv>

#include "cli/core/Options.h"

namespace impaginatore::cli {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kSmallestSideMm = 10;   // 1 cm
constexpr double kLargestSideMm = 5000;  // 5 m

// An inch is 72 points, so 72 pt gives 72 * 25.4 / 72 = 25.4 mm.
double ToMm(double length, Paper::Unit unit) {
    switch (unit) {
        case Paper::Unit::Millimetre:
            return length;
        case Paper::Unit::Inch:
            return length * kMmPerInch;
        case Paper::Unit::Point:
            return length * kMmPerInch / 72;
    }
    return length;
}

// Bytes outside A to Z come back unchanged, so the bytes of a UTF-8 sequence are compared as they
// are.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameLetters(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsNameCharacter(char c) {
    return IsLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The empty check must come first, since name[0] is read next. A digit, '-' or '_' may follow the
// first letter but not stand in its place.
bool IsOptionName(const std::string& name) {
    if (name.empty() || !IsLetter(name[0]))
        return false;
    for (char c : name) {
        if (!IsNameCharacter(c))
            return false;
    }
    return true;
}

// A page number: digits only, from 1 up to what an int holds.
std::optional<int> PageNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars takes a minus sign, so that is refused here; a number too large for an int comes
    // back as an error, and "12a" stops before the end. "0" does pass, which lets ParsePageRanges
    // refuse page 0 with a message of its own.
    if (text.empty() || text[0] == '-' || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Reads one value of an option string from `at` to the next unquoted space, as
// cupsParseOptions does; nothing when a quote or a brace is left open.
std::optional<std::string> ReadValue(const std::string& text, size_t& at) {
    std::string value;
    while (at < text.size() && !IsSpace(text[at])) {
        const char c = text[at];
        if (c == '\'' || c == '"') {
            ++at;
            while (at < text.size() && text[at] != c) {
                // Within quotes a backslash is dropped and the character after it taken literally,
                // so an escaped quote does not close the value.
                if (text[at] == '\\' && at + 1 < text.size())
                    ++at;
                value += text[at++];
            }
            if (at >= text.size())
                return std::nullopt;
            ++at;  // the closing quote
        } else if (c == '{') {
            int depth = 0;
            char quote = 0;
            // A braced value is copied whole, with its braces, quotes and spaces. The first pass
            // reads the opening brace and raises depth to 1, which is why the test comes at the
            // end of the loop.
            do {
                const char d = text[at];
                if (quote) {
                    // The backslash is copied here and the character it escapes by the append
                    // below, without being looked at, so an escaped quote leaves the quotes open.
                    // Braces inside quotes are not counted either: {a='}' b} ends at its last
                    // brace.
                    if (d == '\\' && at + 1 < text.size())
                        value += text[at++];
                    else if (d == quote)
                        quote = 0;
                } else if (d == '\'' || d == '"') {
                    quote = d;
                } else if (d == '{') {
                    ++depth;
                } else if (d == '}') {
                    --depth;
                }
                value += text[at++];
            } while (depth > 0 && at < text.size());
            if (depth > 0)
                return std::nullopt;
        } else if (c == '\\' && at + 1 < text.size()) {
            value += text[at + 1];
            at += 2;
        } else {
            value += c;
            ++at;
        }
    }
    return value;
}

}  // namespace

double Paper::WidthMm() const {
    return ToMm(width, unit);
}

double Paper::HeightMm() const {
    return ToMm(height, unit);
}

std::variant<Paper, Refusal> ParsePaper(const std::string& text) {
    struct Named {
        const char* name;
        double width, height;
        Paper::Unit unit;
    };
    static constexpr std::array<Named, 7> kNamed = {{
        {"A3", 297, 420, Paper::Unit::Millimetre},
        {"A4", 210, 297, Paper::Unit::Millimetre},
        {"A5", 148, 210, Paper::Unit::Millimetre},
        {"B5", 176, 250, Paper::Unit::Millimetre},
        {"Letter", 8.5, 11, Paper::Unit::Inch},
        {"Legal", 8.5, 14, Paper::Unit::Inch},
        {"Executive", 7.25, 10.5, Paper::Unit::Inch},
    }};
    for (const Named& named : kNamed) {
        if (SameLetters(text, named.name))
            return Paper{named.name, named.width, named.height, named.unit};
    }

    const Refusal notPaper{
        "is not a paper (A3, A4, A5, B5, Letter, Legal, Executive, or "
        "WIDTHxHEIGHT with mm, cm, in or pt, such as 210x297mm)"};
    struct Suffix {
        const char* text;
        Paper::Unit unit;
        double scale;  // to `unit`
    };
    static constexpr std::array<Suffix, 4> kUnits = {{
        {"mm", Paper::Unit::Millimetre, 1},
        {"cm", Paper::Unit::Millimetre, 10},
        {"in", Paper::Unit::Inch, 1},
        {"pt", Paper::Unit::Point, 1},
    }};
    const Suffix* suffix = nullptr;
    for (const Suffix& candidate : kUnits) {
        const std::string end = candidate.text;
        // The text must be longer than the suffix, so "mm" alone is no size. No two suffixes end
        // alike, so at most one matches.
        if (text.size() > end.size() && SameLetters(text.substr(text.size() - end.size()), end))
            suffix = &candidate;
    }
    if (!suffix)
        return notPaper;
    // Every suffix in kUnits has two letters; one of another length would need this cut to follow
    // it.
    const std::string size = text.substr(0, text.size() - 2);
    const std::string times = "\xC3\x97";  // U+00D7 MULTIPLICATION SIGN in UTF-8
    size_t cross = size.find_first_of("xX");
    size_t crossLength = 1;
    if (cross == std::string::npos) {
        cross = size.find(times);
        crossLength = times.size();
    }
    if (cross == std::string::npos)
        return notPaper;
    const std::optional<double> width = ParseDecimal(size.substr(0, cross));
    const std::optional<double> height = ParseDecimal(size.substr(cross + crossLength));
    if (!width || !height)
        return notPaper;
    // A size in centimetres is stored in millimetres: "21x29.7cm" becomes 210 by 297. Inches and
    // points keep their unit, and the name stays empty.
    Paper paper{"", *width * suffix->scale, *height * suffix->scale, suffix->unit};
    for (const double side : {paper.WidthMm(), paper.HeightMm()}) {
        // The limits are compared in millimetres and are themselves allowed: 28pt is about 9.88 mm
        // and is refused, 1cm passes. Written as a negation, the test also refuses a NaN, for
        // which both comparisons are false.
        if (!(side >= kSmallestSideMm && side <= kLargestSideMm))
            return Refusal{"is not a paper size: each side must be from 1 cm to 5 m"};
    }
    return paper;
}

// Spans are returned in the order given, neither sorted nor merged: "1,4-6,9-" gives 1 to 1, 4 to
// 6, and 9 to kToTheEnd. An empty part, as in "1,,2", after a last comma or in an empty text,
// makes the whole list malformed.
std::variant<std::vector<PageSpan>, Refusal> ParsePageRanges(const std::string& text) {
    const Refusal malformed{"is not a list of page ranges (such as 2-3 or 1,4-6,9- or -3)"};
    std::vector<PageSpan> spans;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string part =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const size_t dash = part.find('-');
        PageSpan span;
        if (dash == std::string::npos) {
            const std::optional<int> page = PageNumber(part);
            if (!page)
                return malformed;
            span = {*page, *page};
        } else {
            // Only the first dash splits the part, so "1-2-3" leaves "2-3" as the last page, which
            // PageNumber refuses.
            const std::string from = part.substr(0, dash), to = part.substr(dash + 1);
            if (from.empty() && to.empty())
                return malformed;
            const std::optional<int> first = from.empty() ? 1 : PageNumber(from);
            const std::optional<int> last = to.empty() ? PageSpan::kToTheEnd : PageNumber(to);
            if (!first || !last)
                return malformed;
            span = {*first, *last};
        }
        // Tested before the order of the two ends, so that "3-0" is told about page 0 rather than
        // about a range that runs backwards.
        if (span.first == 0 || span.last == 0)
            return Refusal{"names page 0; pages count from 1"};
        if (span.last < span.first)
            return Refusal{"has a range that ends before it starts: " + part};
        spans.push_back(span);
        if (comma == std::string::npos)
            return spans;
        start = comma + 1;
    }
}

// Compares with what SidesName gives, case included, so the spellings stand in one place. A new
// choice has to be added to this list as well as to that switch.
std::optional<SidesChoice> ParseSides(const std::string& text) {
    for (const SidesChoice sides :
         {SidesChoice::OneSided, SidesChoice::TwoSidedLongEdge, SidesChoice::TwoSidedShortEdge}) {
        if (text == SidesName(sides))
            return sides;
    }
    return std::nullopt;
}

std::string SidesName(SidesChoice sides) {
    switch (sides) {
        case SidesChoice::OneSided:
            return "one-sided";
        case SidesChoice::TwoSidedLongEdge:
            return "two-sided-long-edge";
        case SidesChoice::TwoSidedShortEdge:
            return "two-sided-short-edge";
    }
    return {};
}

// Only the part before the first '=' is judged: "copies=2" is an option, while "/tmp/a=b" is not,
// because its name would start with a slash.
bool IsCupsOptionArgument(const std::string& argument) {
    const size_t equals = argument.find('=');
    return equals != std::string::npos && IsOptionName(argument.substr(0, equals));
}

// Options keep their order and repeated names are all kept; a blank text gives an empty list. The
// first refusal drops the options read before it.
std::variant<std::vector<CupsOption>, Refusal> SplitCupsOptions(const std::string& text) {
    std::vector<CupsOption> options;
    size_t at = 0;
    while (true) {
        while (at < text.size() && IsSpace(text[at]))
            ++at;
        if (at >= text.size())
            return options;
        const size_t nameStart = at;
        while (at < text.size() && !IsSpace(text[at]) && text[at] != '=')
            ++at;
        const std::string name = text.substr(nameStart, at - nameStart);
        if (at >= text.size() || text[at] != '=') {
            // A name alone, as lp reads it: "duplex" is duplex=true, "noduplex" duplex=false.
            const bool negated = name.size() > 2 && SameLetters(name.substr(0, 2), "no");
            const std::string flag = negated ? name.substr(2) : name;
            if (!IsOptionName(flag))
                return Refusal{"has '" + name + "', which is no CUPS option name"};
            options.push_back({flag, negated ? "false" : "true"});
            continue;
        }
        if (!IsOptionName(name))
            return Refusal{"has '" + name + "', which is no CUPS option name"};
        ++at;  // '='
        const std::optional<std::string> value = ReadValue(text, at);
        if (!value)
            return Refusal{"has an unclosed quote or brace in the value of " + name};
        // Reached both when a space or the end follows the '=' and when the quotes hold nothing,
        // as in media=''.
        if (value->empty())
            return Refusal{"gives " + name + " no value"};
        options.push_back({name, *value});
    }
}

}  // namespace impaginatore::cli
