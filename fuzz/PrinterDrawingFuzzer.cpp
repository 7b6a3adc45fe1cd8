// Fuzz target: the printers' drawing path. Arbitrary bytes choose a face (the families the
// printers meet: TrueType, CFF, Type 1, CJK, colour emoji, a variable face), a size, bold,
// italic, underline and strike-out, and a text of characters from every script and the
// characters that are hardest to draw: marks, joiners and selectors, right-to-left letters,
// characters no installed face has, controls. The engine prints it on the built-in PDF
// printer, word-wrapped between margins, through Qt's shaping and the printers' own PDF writer.
// Checks:
// - the PDF file opens without a complaint from poppler;
// - every character of the text comes back from its text layer, each as often as it was
//   written (compared as sets with repeats, after compatibility decomposition, spacing accents
//   as the combining ones readers make of them, without spaces, controls and the characters
//   that draw nothing).
// Anything else, and any sanitizer report, is a finding.

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Impaginatore.h"
#include "host/printing/PdfFilePrinter.h"
#include "surface/Host.h"

// Qt and fontconfig keep caches (fonts, glyphs, shaped text) until the process ends: they are not
// leaks of one input.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace {

using impaginatore::Host;
using impaginatore::Impaginatore;
using impaginatore::StdFont;
using impaginatore::Surface;
using impaginatore::host::PdfFilePrinter;

constexpr std::array<const char*, 9> kFamilies = {
    "Liberation Sans",
    "Liberation Serif",
    "DejaVu Sans",
    "Nimbus Sans",  // Type 1
    "C059",         // CFF
    "Noto Sans CJK JP",
    "Noto Color Emoji",
    "Inter",  // CFF, colour bitmaps, variable
    "No Such Family",
};
constexpr std::array<double, 4> kSizes = {5.5, 11, 24, 60};

// Where the characters come from: a block's first character and its length. A byte picks the
// block, the next the character in it.
struct Block {
    char32_t first;
    char32_t length;
};
constexpr std::array<Block, 24> kBlocks = {{
    {0x20, 0x5F},      // ASCII
    {0xA0, 0x1B0},     // Latin-1 and Latin Extended
    {0x300, 0x70},     // combining marks
    {0x370, 0x90},     // Greek
    {0x400, 0x100},    // Cyrillic
    {0x590, 0x80},     // Hebrew
    {0x600, 0x100},    // Arabic
    {0x900, 0x80},     // Devanagari
    {0xB80, 0x80},     // Tamil
    {0xE00, 0x80},     // Thai
    {0x1780, 0x80},    // Khmer: no face of the machine's may have it
    {0x1100, 0x100},   // Hangul jamo, which compose
    {0xAC00, 0x100},   // Hangul syllables
    {0x3040, 0xC0},    // kana
    {0x4E00, 0x200},   // CJK ideographs
    {0xFB00, 0x50},    // presentation forms: ligatures, Hebrew and Arabic
    {0xFE00, 0x10},    // variation selectors
    {0x200B, 0x20},    // zero-width spaces, joiners, direction marks and embeddings
    {0x2060, 0x10},    // word joiner, invisible operators, isolates
    {0x1F300, 0x300},  // emoji
    {0x1F1E6, 0x1A},   // regional indicators (flags)
    {0x1F3FB, 0x5},    // skin tones
    {0xE000, 0x40},    // private use
    {0x0, 0x20},       // controls
}};

class OnePrinterHost : public Host {
  public:
    explicit OnePrinterHost(std::shared_ptr<PdfFilePrinter> printer) : printer_(printer) {}
    std::shared_ptr<Surface> Printer() override { return printer_; }
    void SetPrinter(std::shared_ptr<Surface>) override {}
    std::vector<std::shared_ptr<Surface>> Printers() override { return {printer_}; }
    std::shared_ptr<StdFont> NewStdFont() override {
        return std::make_shared<StdFont>("Liberation Sans", 11);
    }

  private:
    std::shared_ptr<PdfFilePrinter> printer_;
};

[[noreturn]] void Finding(const std::string& what, const std::u32string& text) {
    std::fprintf(stderr, "FINDING: %s\ntext:", what.c_str());
    for (char32_t c : text)
        std::fprintf(stderr, " U+%04X", static_cast<unsigned>(c));
    std::fprintf(stderr, "\n");
    std::abort();
}

// Characters that draw nothing and need not come back: spaces and controls (the printers draw
// controls as spaces), format characters, variation selectors and other default ignorables.
bool Counted(char32_t c) {
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Other_Control || category == QChar::Other_Format ||
        category == QChar::Separator_Space || category == QChar::Separator_Line ||
        category == QChar::Separator_Paragraph)
        return false;
    const bool selector = (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
    return !selector && c != 0x034F && c != 0x115F && c != 0x1160 && c != 0x3164;
}

// Readers take a spacing accent drawn over a letter for that letter's combining accent.
char32_t AsCombining(char32_t c) {
    static constexpr std::array<std::pair<char32_t, char32_t>, 12> kAccents = {{
        {0x0060, 0x0300},
        {0x00A8, 0x0308},
        {0x00AF, 0x0304},
        {0x00B4, 0x0301},
        {0x00B8, 0x0327},
        {0x02C6, 0x0302},
        {0x02C7, 0x030C},
        {0x02D8, 0x0306},
        {0x02D9, 0x0307},
        {0x02DA, 0x030A},
        {0x02DC, 0x0303},
        {0x02DD, 0x030B},
    }};
    for (const auto& [spacing, combining] : kAccents) {
        if (c == spacing)
            return combining;
    }
    return c;
}

std::u32string Characters(const QString& text) {
    std::u32string out;
    // Decomposed: readers join a mark to the letter before it even across a space.
    for (char32_t c : text.normalized(QString::NormalizationForm_KD).toStdU32String()) {
        if (Counted(c))
            out += AsCombining(c);
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct Setup {
    Setup() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_printer_drawing";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QGuiApplication>(argc, argv);
        // Qt warns of every script a face has no OpenType tables for: noise in the log.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        poppler::set_debug_error_function(
            [](const std::string& message, void* self) {
                static_cast<Setup*>(self)->complaint = message;
            },
            this);
    }
    std::unique_ptr<QGuiApplication> application;
    QTemporaryDir folder;
    std::string complaint;
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheSetup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    Setup& setup = TheSetup();
    auto font = std::make_shared<StdFont>(kFamilies[data[0] % kFamilies.size()],
                                          kSizes[(data[0] / kFamilies.size()) % kSizes.size()]);
    font->SetBold(data[1] & 1);
    font->SetItalic(data[1] & 2);
    font->SetUnderline(data[1] & 4);
    font->SetStrikethrough(data[1] & 8);
    std::u32string text;
    for (size_t i = 2; i + 1 < size && text.size() < 300; i += 2) {
        const Block& block = kBlocks[data[i] % kBlocks.size()];
        char32_t c = block.first + data[i + 1] % block.length;
        // A space now and then, so that the text wraps at words too.
        if ((data[i] & 0xE0) == 0xE0)
            c = U' ';
        text += c;
    }

    const QString path = setup.folder.filePath(QStringLiteral("drawn.pdf"));
    auto printer = std::make_shared<PdfFilePrinter>();
    printer->SetOutputFile(path);
    OnePrinterHost host(printer);
    Impaginatore engine(host);
    engine.SetFont(font);
    engine.ScalaMargini = 7;  // centimetres
    engine.LeftMargin = engine.RightMargin = engine.TopMargin = engine.DownMargin = 1.5;
    engine.Align = data[1] >> 4;
    if (!engine.PrintText(text))
        Finding("the text did not print", text);

    setup.complaint.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Finding("no PDF file", text);
    const QByteArray bytes = file.readAll();
    const std::unique_ptr<poppler::document> pdf(
        poppler::document::load_from_raw_data(bytes.constData(), static_cast<int>(bytes.size())));
    if (!pdf || pdf->pages() < 1)
        Finding("the PDF file does not open", text);
    QString copied;
    for (int p = 0; p < pdf->pages(); ++p) {
        const std::unique_ptr<poppler::page> page(pdf->create_page(p));
        for (const poppler::text_box& box : page->text_list()) {
            const poppler::byte_array utf8 = box.text().to_utf8();
            copied += QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        }
    }
    if (!setup.complaint.empty())
        Finding("poppler complains: " + setup.complaint, text);
    const std::u32string written = Characters(QString::fromStdU32String(text));
    const std::u32string read = Characters(copied);
    if (written != read) {
        Finding("the text layer gives back " + QString::fromStdU32String(read).toStdString() +
                    " for " + QString::fromStdU32String(written).toStdString(),
                text);
    }
    return 0;
}
