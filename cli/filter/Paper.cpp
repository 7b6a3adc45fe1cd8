/*
 * Finds sheet sizes in points, either from a PPD file's entries or from a name. ReadPpdPapers
 * collects the PPD's sizes and picks out its default; PaperNamed can take that list and searches
 * it first, then tries a custom size, then libcups's tables. Sizes from the PPD, from custom names
 * and from libcups pass through Positive, so a width or height of zero or less never becomes a
 * Paper here.
 */
#include "cli/filter/Paper.h"

#include <cups/cups.h>

#include <algorithm>
#include <cctype>

#include "cli/core/Options.h"

namespace impaginatore::cli::filter {

namespace {

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold for bytes above 0x7F.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trimmed(const std::string& text) {
    // The CR is included because std::getline leaves it at the end of each line of a file with CR
    // LF line ends.
    const size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    const size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// "*Keyword Option/Text: value": the option's key (before any slash) and the value, quotes
// removed; false when the line is not an entry for `keyword`.
bool ReadEntry(const std::string& line, const std::string& keyword, std::string& key,
               std::string& value) {
    if (line.rfind(keyword, 0) != 0)
        return false;
    const size_t colon = line.find(':', keyword.size());
    if (colon == std::string::npos)
        return false;
    const std::string head = line.substr(keyword.size(), colon - keyword.size());
    if (!head.empty() && head[0] != ' ' && head[0] != '\t')
        return false;  // a longer keyword that starts alike
    // For *PaperDimension A4/ISO A4: "595 842" the key is A4 and the value 595 842. An entry
    // without an option, such as *DefaultPageSize: A4, gives an empty key.
    key = Trimmed(head.substr(0, head.find('/')));
    value = Trimmed(line.substr(colon + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return true;
}

std::optional<Paper> Positive(Paper paper) {
    // Written as a negated comparison so that a NaN, which compares false with everything, is
    // refused too.
    if (!(paper.width > 0) || !(paper.height > 0))
        return std::nullopt;
    return paper;
}

// "Custom.WxH", W and H in pt unless the name ends in in, mm or cm.
std::optional<Paper> CustomPaper(const std::string& name) {
    static const std::string kPrefix = "custom.";
    const std::string lower = Lower(name);
    if (lower.rfind(kPrefix, 0) != 0)
        return std::nullopt;
    std::string size = lower.substr(kPrefix.size());
    double scale = 1;
    for (const auto& [unit, points] : {std::pair("pt", 1.0), std::pair("in", 72.0),
                                       std::pair("mm", 72 / 25.4), std::pair("cm", 72 / 2.54)}) {
        // "Custom.210x297mm" loses its last two letters, leaving "210x297" with a scale of 72 /
        // 25.4, which gives about 595.28 x 841.89 points. The unit stands once, at the end, and
        // holds for both numbers.
        if (size.size() > 2 && size.ends_with(unit)) {
            size.resize(size.size() - 2);
            scale = points;
            break;
        }
    }
    const size_t x = size.find('x');
    if (x == std::string::npos)
        return std::nullopt;
    const std::optional<double> width = ParseDecimal(size.substr(0, x));
    const std::optional<double> height = ParseDecimal(size.substr(x + 1));
    if (!width || !height)
        return std::nullopt;
    return Positive({name, *width * scale, *height * scale});
}

}  // namespace

PpdPapers ReadPpdPapers(std::istream& ppd) {
    PpdPapers papers;
    std::string defaultKey;
    std::string line, key, value;
    while (std::getline(ppd, line)) {
        if (ReadEntry(line, "*DefaultPageSize", key, value)) {
            defaultKey = value;
        } else if (ReadEntry(line, "*PaperDimension", key, value)) {
            const size_t space = value.find_first_of(" \t");
            if (space == std::string::npos)
                continue;
            const std::optional<double> width = ParseDecimal(value.substr(0, space));
            const std::optional<double> height = ParseDecimal(Trimmed(value.substr(space)));
            if (!width || !height)
                continue;
            if (const std::optional<Paper> paper = Positive({key, *width, *height}))
                papers.sizes.push_back(*paper);
        }
    }
    // Done after the whole file is read, because the default may be named before the dimension it
    // refers to. Of several sizes with that key the last one wins, and without a match chosen
    // stays empty.
    for (const Paper& paper : papers.sizes) {
        if (!defaultKey.empty() && paper.name == defaultKey)
            papers.chosen = paper;
    }
    return papers;
}

std::optional<Paper> PaperNamed(const std::string& name, const std::vector<Paper>& known) {
    if (name.empty())
        return std::nullopt;
    for (const Paper& paper : known) {
        // The sheet keeps the name as the caller spelled it, with the size of the first match.
        // Coming first, the PPD's own dimensions win over libcups's for the same name.
        if (Lower(paper.name) == Lower(name))
            return Paper{name, paper.width, paper.height};
    }
    if (std::optional<Paper> custom = CustomPaper(name))
        return custom;
    // libcups's table of sizes, in hundredths of a millimetre.
    pwg_media_t* media = pwgMediaForPWG(name.c_str());
    // Each lookup runs only when the one before found nothing, so a self-describing PWG name is
    // preferred over a legacy one, and that over a PPD one.
    if (!media)
        media = pwgMediaForLegacy(name.c_str());
    if (!media)
        media = pwgMediaForPPD(name.c_str());
    if (!media) {
        // People write PPD names in lower case ("a3", "letter").
        std::string capital = Lower(name);
        // Indexing the first character is valid because an empty name has returned at the top.
        // Only that letter is raised, so "LETTER" and "letter" both become "Letter".
        capital[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capital[0])));
        media = pwgMediaForPPD(capital.c_str());
    }
    if (!media)
        return std::nullopt;
    // An inch is 72 points or 2540 hundredths of a millimetre, so A4's width of 21000 becomes
    // about 595.28 points.
    constexpr double kPointsPerHundredthMm = 72 / 2540.0;
    return Positive(
        {name, media->width * kPointsPerHundredthMm, media->length * kPointsPerHundredthMm});
}

}  // namespace impaginatore::cli::filter
