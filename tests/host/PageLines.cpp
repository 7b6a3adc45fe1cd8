/*
 * Turns a page into lines of text that can be compared, whether it was printed on a preview or
 * read back from a PDF. Both readers end in the same PageLine and pass their text through
 * Collapsed, so differing runs of spaces still give equal texts. Texts and Describe then reduce
 * the lines to strings.
 */
#include "tests/host/PageLines.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "tests/host/HostTestSupport.h"

namespace impaginatore::testing {
namespace {

// `text`'s words joined by one space each.
std::string Collapsed(const std::string& text) {
    std::istringstream words(text);
    std::string word;
    std::string out;
    while (words >> word)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

}  // namespace

std::vector<PageLine> PreviewPageLines(const host::PreviewPrinter& preview, size_t page) {
    // Pieces whose heights round to the same whole number make one line: 99.6 and 100.4 share key
    // 100, while 100.6 falls under 101. The map's order gives the lines top to bottom.
    std::map<long, std::vector<host::PreviewPrinter::PrintedText>> byTop;
    for (const auto& printed : preview.TextsOnPage(page))
        byTop[std::lround(printed.y)].push_back(printed);
    std::vector<PageLine> lines;
    for (auto& [top, texts] : byTop) {
        std::sort(texts.begin(), texts.end(),
                  [](const auto& a, const auto& b) { return a.x < b.x; });
        std::string text;
        for (const auto& printed : texts)
            text += QString::fromStdU32String(printed.text).toStdString() + " ";
        std::string line = Collapsed(text);
        // A line of nothing but spaces collapses to an empty string and is left out.
        if (!line.empty())
            lines.push_back({std::move(line), Points(static_cast<double>(top))});
    }
    return lines;
}

std::vector<PageLine> PdfPageLines(const PdfDocument& paper, int page) {
    std::vector<PageLine> lines;
    for (const PdfLine& pdfLine : paper.Lines(page)) {
        std::string text;
        for (const PdfWord& word : pdfLine.words)
            text += word.text + " ";
        lines.push_back({Collapsed(text), pdfLine.top});
    }
    return lines;
}

std::vector<std::string> Texts(const std::vector<PageLine>& lines) {
    std::vector<std::string> texts;
    for (const PageLine& line : lines)
        texts.push_back(line.text);
    return texts;
}

std::string Describe(const std::vector<PageLine>& lines) {
    std::string out;
    for (const PageLine& line : lines)
        out += std::to_string(line.top) + " " + line.text + "\n";
    return out;
}

}  // namespace impaginatore::testing
