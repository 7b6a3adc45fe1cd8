#pragma once

// The lines of a page, read two ways for comparison: from what a preview's stand-in printed on
// it, and from a PDF with poppler. Each line is its words joined by single spaces, with where its
// top lies in points.

#include <string>
#include <vector>

#include "host/desktop/PagedPreview.h"
#include "tests/host/PdfDocument.h"

namespace impaginatore::testing {

struct PageLine {
    std::string text;
    double top = 0;  // in points from the top of the printable area (preview: where it was drawn)
};

// The Print calls on page `page` (from 0) grouped by the height they were drawn at (a justified
// line is drawn a word at a time), top to bottom, each line's pieces left to right.
std::vector<PageLine> PreviewPageLines(const host::PreviewPrinter& preview, size_t page);
// The words poppler reads on page `page` (from 0), grouped into lines.
std::vector<PageLine> PdfPageLines(const PdfDocument& paper, int page);
// The lines' texts alone.
std::vector<std::string> Texts(const std::vector<PageLine>& lines);
// One line each: its top, then its text.
std::string Describe(const std::vector<PageLine>& lines);

}  // namespace impaginatore::testing
