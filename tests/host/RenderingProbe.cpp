// rendering_probe FOLDER: measures, lays out and prints a fixed set of texts in a fixed set of
// fonts, for FontRenderingTest, which runs it under one fontconfig configuration after another
// (FONTCONFIG_FILE is taken as given) and compares what it finds. It writes a report to standard
// output, one fact a line, with every length in exact hexadecimal, and the printer's job to
// FOLDER/job.pdf. Its first line says what fontconfig gives for the default face.

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/Impaginatore.h"
#include "host/desktop/PictureBox.h"
#include "host/desktop/QtHost.h"
#include "host/printing/AdvanceTable.h"
#include "host/printing/DeviceText.h"
#include "host/printing/FontConversion.h"
#include "host/printing/PdfFilePrinter.h"
#include "host/printing/TwipMetrics.h"
#include "pdf/ShapedLine.h"

namespace {

using namespace impaginatore;

struct FontRow {
    const char* name;
    double points;
    bool bold;
    bool italic;
};

const FontRow kFonts[] = {
    {"Liberation Sans", 10, false, false},    // the default font: kerned, from cached advances
    {"Liberation Serif", 11, false, false},   // the benchmarks' font
    {"Liberation Sans", 9.75, true, true},    // bold italic at a size in 0.05 pt steps
    {"Liberation Mono", 10, false, false},    // no kerning
    {"DejaVu Sans", 10.5, false, false},      // ligatures: measured by Qt
    {"Impaginatore CFF2", 12, false, false},  // CFF2 outlines
    {"Inter", 9, false, false},               // a variable face
};

struct TextRow {
    const char* id;
    std::u32string text;
};

std::u32string Prose(size_t length) {
    static const std::u32string kWords[] = {
        U"Tommaso",   U"avvisò",         U"l'ufficio",  U"che",     U"la",          U"stampa",
        U"dell'anno", U"AVANTI",         U"finirà",     U"fino",    U"a",           U"sera,",
        U"disse",     U"\u201cVa\u2019", U"bene\u201d", U"\u2013",  U"forse\u2026", U"affluente",
        U"difficile", U"10:30",          U"(W)",        U"Yacht",   U"LT",          U"P.",
        U"officina",  U"AWAY",           U"1/2",        U"3,14159."};
    std::u32string text;
    for (size_t i = 0; text.size() < length; ++i) {
        text += kWords[(i * 7 + i / 5) % std::size(kWords)];
        text += U' ';
    }
    text.resize(length);
    return text;
}

const TextRow kTexts[] = {
    {"kerning", U"AVANTI, Tommaso: \u201cVa\u2019 bene\u201d fino a l\u00ec. To Wa Ye AV LT P."},
    {"prose", Prose(300)},
    // Fallback faces: Chinese, an emoji, Hebrew; and a character no face has.
    {"mixed",
     U"Prezzo 10 \u20ac \u2014 \u4e2d\u6587 \U0001F600 \u05e9\u05dc\u05d5\u05dd caf\u00e9 \u1c5a."},
    // Longer than the pieces Qt shapes apart.
    {"long", Prose(9000)},
};

void Line(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
}

std::string Exact(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a", value);
    return buffer;
}

std::string FontName(const FontRow& row) {
    return std::string(row.name) + " " + Exact(row.points) + (row.bold ? " bold" : "") +
           (row.italic ? " italic" : "");
}

// The hint style, antialiasing and autohinting that fontconfig gives the default face, matched
// as Qt matches it: the configuration in force.
void ReportFontconfig() {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(host::kDefaultFontName));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    int hintStyle = -1;
    FcBool antialias = FcTrue;
    FcBool autohint = FcFalse;
    if (match) {
        FcPatternGetInteger(match, FC_HINT_STYLE, 0, &hintStyle);
        FcPatternGetBool(match, FC_ANTIALIAS, 0, &antialias);
        FcPatternGetBool(match, FC_AUTOHINT, 0, &autohint);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    Line("fontconfig hintstyle " + std::to_string(hintStyle) + " antialias " +
         std::to_string(antialias) + " autohint " + std::to_string(autohint));
}

void ReportFont(const FontRow& row) {
    auto font = std::make_shared<StdFont>(row.name, row.points);
    font->SetBold(row.bold);
    font->SetItalic(row.italic);
    host::TwipMetrics metrics;
    const QFontMetricsF& qt = metrics.Metrics(font);
    const host::AdvanceTable table(metrics.Font(font), qt);
    const std::string name = FontName(row);
    Line("font " + name + ": ascent " + Exact(qt.ascent()) + " line spacing " +
         Exact(metrics.LineSpacing(font)) + " additive " + std::to_string(table.Additive()));
    for (const TextRow& text : kTexts) {
        const std::string what = name + " " + text.id;
        Line("width " + what + ": " + Exact(metrics.TextWidth(font, text.text)));
        if (text.text.size() > 1000) {
            // Views of an announced paragraph, as the engine measures its lines.
            metrics.BeginMeasuring(text.text);
            std::string views;
            for (size_t first = 0; first < text.text.size(); first += 997)
                views += " " + Exact(metrics.TextWidth(
                                   font, std::u32string_view(text.text).substr(first, 4200)));
            metrics.EndMeasuring();
            Line("views " + what + ":" + views);
            continue;
        }
        std::string run = "run " + what + ":";
        if (const std::optional<QGlyphRun> glyphs = metrics.GlyphRun(font, text.text)) {
            const QList<quint32> indexes = glyphs->glyphIndexes();
            const QList<QPointF> positions = glyphs->positions();
            for (qsizetype i = 0; i < indexes.size(); ++i)
                run += " " + std::to_string(indexes[i]) + "@" + Exact(positions[i].x());
        } else {
            run += " none";
        }
        Line(run);
        // As the printers shape a line they draw without the cached advances.
        const host::pdf::ShapedLine shaped(host::DeviceText(text.text), metrics.Font(font),
                                           metrics.Device());
        std::string glyphs = "shaped " + what + ": width " + Exact(shaped.Width());
        for (const host::pdf::LineGlyph& glyph : shaped.Glyphs()) {
            const QRawFont& face = shaped.Faces()[static_cast<size_t>(glyph.face)];
            glyphs += " " + face.familyName().toStdString() + "/" + std::to_string(glyph.glyph) +
                      "@" + Exact(glyph.position.x()) + "," + Exact(glyph.position.y());
        }
        Line(glyphs);
    }
}

// A picture box that notes where the engine prints each line.
class RecordingBox : public host::PictureBox {
  public:
    void Print(std::u32string_view text) override {
        Line("preview line at " + Exact(CurrentX()) + "," + Exact(CurrentY()) + ": " +
             std::to_string(text.size()) + " characters");
        PictureBox::Print(text);
    }
};

// The engine on the PDF printer and on a picture box of its page: where the pages end, where
// the preview puts each line, and the printed job.
void ReportLayout(const std::string& folder) {
    host::QtHost host;
    host::PdfFilePrinter& printer = *host.PdfPrinter();
    printer.SetOutputFile(QString::fromStdString(folder + "/job.pdf"));
    host.SetPrinter(host.PdfPrinter());
    Impaginatore engine(host);
    engine.ScalaMargini = 7;
    engine.LeftMargin = engine.RightMargin = engine.TopMargin = engine.DownMargin = 2;
    engine.Align = 3;
    const std::u32string text = Prose(6000) + U"\r\n" + Prose(2500);
    bool printed = engine.DocumentStart();
    for (const FontRow& row : kFonts) {
        auto font = std::make_shared<StdFont>(row.name, row.points);
        font->SetBold(row.bold);
        font->SetItalic(row.italic);
        engine.SetFont(font);
        std::string pages = "pages " + FontName(row) + ":";
        int32_t last = 0;
        for (int32_t start = 1; start <= static_cast<int32_t>(text.size()); start = last + 1) {
            if (!engine.GetNextPage(text, start, last, false) || last < start)
                break;
            pages += " " + std::to_string(last);
        }
        Line(pages);
        printed = engine.DocumentPrintText(text) && printed;
    }
    printed = engine.DocumentEnd() && printed;
    Line(std::string("printed ") + (printed ? "yes" : "no"));

    engine.SetFont(std::make_shared<StdFont>(host::kDefaultFontName, host::kDefaultFontPoints));
    auto box = std::make_shared<RecordingBox>();
    box->SetPageSize(printer.ScaleWidth(), printer.ScaleHeight());
    Line(std::string("preview ") + (engine.PrintTextToObject(Prose(3000), box) ? "yes" : "no"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    QApplication application(argc, argv);
    ReportFontconfig();
    for (const FontRow& row : kFonts)
        ReportFont(row);
    ReportLayout(folder);
    return 0;
}
