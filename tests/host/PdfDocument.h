#pragma once

// Reads a PDF back with poppler for the host tests: pages, page sizes, words with their boxes,
// and pages rendered to pixels.

#include <QImage>
#include <QSizeF>
#include <QString>
#include <memory>
#include <string>
#include <vector>

namespace poppler {
class document;
}

namespace impaginatore::testing {

// One word as poppler finds it, in points from the page's top-left corner.
struct PdfWord {
    std::string text;  // UTF-8
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    std::string font;     // the PDF's font name, e.g. "ABCDEF+LiberationSerif-Bold"
    double fontSize = 0;  // in points
};

// One font of the document as poppler lists it.
struct PdfFontInfo {
    std::string name;  // e.g. "ABCDEF+LiberationSerif"
    bool embedded = false;
    bool subset = false;
};

// One printed line: the words that share a top, left to right.
struct PdfLine {
    double top = 0;
    std::vector<PdfWord> words;
    double Left() const { return words.front().left; }
    double Right() const { return words.back().right; }
    bool Has(const std::string& word) const;
};

class PdfDocument {
  public:
    // Raises std::runtime_error when the file is not a readable PDF.
    explicit PdfDocument(const QString& path);
    ~PdfDocument();

    int Pages() const;
    std::string Title() const;        // UTF-8
    QSizeF PageSize(int page) const;  // in points, page from 0
    std::vector<PdfWord> Words(int page) const;
    // The page's text as poppler reads it out, as pdftotext does: line by line, right-to-left
    // text in the order it reads (Words gives its letters as they stand on the page).
    std::string Text(int page) const;
    // The words of `page` whose text is `text`, in reading order.
    std::vector<PdfWord> Find(int page, const std::string& text) const;
    // The words of `page` grouped into lines, top to bottom.
    std::vector<PdfLine> Lines(int page) const;
    // Every word of the document, page after page, in reading order.
    std::vector<std::string> Words() const;
    std::vector<PdfFontInfo> Fonts() const;
    // The version the file's header gives, as "1.5".
    std::string Version() const;
    // The two identifiers of the trailer's /ID, each 16 bytes in hex; nothing when it has none
    // that poppler takes.
    std::vector<std::string> Identifiers() const;
    // The page at `dpi` dots per inch; at 72 one pixel is one point.
    QImage Render(int page, double dpi = 72) const;

  private:
    std::unique_ptr<poppler::document> document_;
};

// The errors poppler reports (a damaged file, say) while it lives.
class PopplerErrors {
  public:
    PopplerErrors();
    ~PopplerErrors();
    PopplerErrors(const PopplerErrors&) = delete;
    PopplerErrors& operator=(const PopplerErrors&) = delete;
    const std::vector<std::string>& Messages() const { return messages_; }

  private:
    static void Collect(const std::string& message, void* self);
    std::vector<std::string> messages_;
};

}  // namespace impaginatore::testing
