/*
 * Opens a PDF with poppler and hands its contents back as plain values. Each page query makes its
 * page anew from the open document, and nothing is cached. Words of one page is the base of the
 * word queries: Find filters it, Lines groups it by height, and Words of the whole document walks
 * Lines page by page. PopplerErrors stands apart, taking in poppler's error reports while it
 * lives.
 */
#include "tests/host/PdfDocument.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-font.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace impaginatore::testing {

PdfDocument::PdfDocument(const QString& path)
    : document_(poppler::document::load_from_file(QFile::encodeName(path).toStdString())) {
    // Poppler answers a file it cannot load with a null pointer; stopping here lets the other
    // methods use document_ unchecked.
    if (!document_)
        throw std::runtime_error("not a readable PDF: " + path.toStdString());
}

// Defined here, where poppler::document is complete: the header only declares it, and unique_ptr
// needs the full type to delete it.
PdfDocument::~PdfDocument() = default;

int PdfDocument::Pages() const {
    return document_->pages();
}

std::string PdfDocument::Title() const {
    const poppler::byte_array utf8 = document_->info_key("Title").to_utf8();
    return std::string(utf8.begin(), utf8.end());
}

QSizeF PdfDocument::PageSize(int page) const {
    const std::unique_ptr<poppler::page> p(document_->create_page(page));
    const poppler::rectf rect = p->page_rect();
    return QSizeF(rect.width(), rect.height());
}

std::vector<PdfWord> PdfDocument::Words(int page) const {
    const std::unique_ptr<poppler::page> p(document_->create_page(page));
    std::vector<PdfWord> words;
    // Without text_list_include_font the boxes carry no font name or size.
    for (const poppler::text_box& box : p->text_list(poppler::page::text_list_include_font)) {
        const poppler::rectf b = box.bbox();
        const poppler::byte_array utf8 = box.text().to_utf8();
        words.push_back({std::string(utf8.begin(), utf8.end()), b.left(), b.top(), b.right(),
                         b.bottom(), box.get_font_name(), box.get_font_size()});
    }
    return words;
}

std::string PdfDocument::Text(int page) const {
    const std::unique_ptr<poppler::page> p(document_->create_page(page));
    // An empty rectangle asks for the text of the whole page.
    const poppler::byte_array utf8 =
        p->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
    return std::string(utf8.begin(), utf8.end());
}

std::vector<PdfWord> PdfDocument::Find(int page, const std::string& text) const {
    std::vector<PdfWord> found;
    for (const PdfWord& word : Words(page)) {
        if (word.text == text)
            found.push_back(word);
    }
    return found;
}

bool PdfLine::Has(const std::string& word) const {
    return std::any_of(words.begin(), words.end(),
                       [&](const PdfWord& w) { return w.text == word; });
}

std::vector<std::string> PdfDocument::Words() const {
    std::vector<std::string> words;
    for (int page = 0; page < Pages(); ++page) {
        for (const PdfLine& line : Lines(page)) {
            for (const PdfWord& word : line.words)
                words.push_back(word.text);
        }
    }
    return words;
}

std::vector<PdfLine> PdfDocument::Lines(int page) const {
    std::map<long, PdfLine> byTop;  // keyed on the top in hundredths of a point
    for (const PdfWord& word : Words(page)) {
        // Tops of 72.001 and 72.004 both give key 7200 and share a line; 72.01 gives 7201, a line
        // of its own. A line is created only for a word, so its words are never empty, as Left and
        // Right need.
        PdfLine& line = byTop[std::lround(word.top * 100)];
        // The last word added sets the line's top; the others differ from it by at most a
        // hundredth of a point.
        line.top = word.top;
        line.words.push_back(word);
    }
    std::vector<PdfLine> lines;
    for (auto& [top, line] : byTop) {
        std::sort(line.words.begin(), line.words.end(),
                  [](const PdfWord& a, const PdfWord& b) { return a.left < b.left; });
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<PdfFontInfo> PdfDocument::Fonts() const {
    std::vector<PdfFontInfo> fonts;
    for (const poppler::font_info& font : document_->fonts())
        fonts.push_back({font.name(), font.is_embedded(), font.is_subset()});
    return fonts;
}

std::string PdfDocument::Version() const {
    int major = 0;
    int minor = 0;
    document_->get_pdf_version(&major, &minor);
    return std::to_string(major) + '.' + std::to_string(minor);
}

std::vector<std::string> PdfDocument::Identifiers() const {
    std::string permanent;
    std::string update;
    if (!document_->get_pdf_id(&permanent, &update))
        return {};
    return {permanent, update};
}

PopplerErrors::PopplerErrors() {
    // Poppler keeps one such function for the whole process, here with this object's address. A
    // second PopplerErrors alive at once would take over the messages, and the destructor must
    // unhook the address before it dangles.
    poppler::set_debug_error_function(&PopplerErrors::Collect, this);
}

PopplerErrors::~PopplerErrors() {
    // Back to poppler's own habit of writing them out.
    poppler::set_debug_error_function(
        [](const std::string& message, void*) {
            std::fprintf(stderr, "poppler: %s\n", message.c_str());
        },
        nullptr);
}

void PopplerErrors::Collect(const std::string& message, void* self) {
    static_cast<PopplerErrors*>(self)->messages_.push_back(message);
}

QImage PdfDocument::Render(int page, double dpi) const {
    const std::unique_ptr<poppler::page> p(document_->create_page(page));
    poppler::page_renderer renderer;
    const poppler::image image = renderer.render_page(p.get(), dpi, dpi);
    // The copy below takes four bytes a pixel in ARGB order, so any other format is refused.
    if (!image.is_valid() || image.format() != poppler::image::format_argb32)
        throw std::runtime_error("poppler could not render the page");
    QImage copy(image.width(), image.height(), QImage::Format_ARGB32);
    // Copied row by row, as the two images may pad their rows differently.
    for (int y = 0; y < image.height(); ++y) {
        memcpy(copy.scanLine(y),
               image.const_data() + static_cast<ptrdiff_t>(y) * image.bytes_per_row(),
               static_cast<size_t>(image.width()) * 4);
    }
    return copy;
}

}  // namespace impaginatore::testing
