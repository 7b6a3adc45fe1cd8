#pragma once

// A text of five pages, "page N" on page N, for the tests of which pages a job prints, and the
// page numbers read back from the PDF it made.

#include <QByteArray>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {

// Five pages, "page N" on page N: each a form feed after the last.
inline QByteArray FivePages() {
    QByteArray text;
    for (int page = 1; page <= 5; ++page)
        text += (page > 1 ? "\f" : "") + QByteArray("page ") + QByteArray::number(page) + "\n";
    return text;
}

// The number after "page" on each page of the document, -1 for a page without one.
inline std::vector<int> PageNumbers(const PdfDocument& document) {
    std::vector<int> numbers;
    for (int page = 0; page < document.Pages(); ++page) {
        const std::string text = document.Text(page);
        const size_t at = text.find("page ");
        numbers.push_back(at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 5));
    }
    return numbers;
}

}  // namespace impaginatore::testing
