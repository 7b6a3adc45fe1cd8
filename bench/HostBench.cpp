// The host's cost: TextWidth on the printer surface (cached advances, with and without the
// measuring hint, against Qt's own measurement), a whole job drawn into a PDF file, the PDF
// writers alone (Qt's, and the printers' own at three levels of compression), and a picture in
// the printers' own.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDateTime>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "bench/BenchText.h"
#include "engine/Impaginatore.h"
#include "host/desktop/QtHost.h"
#include "host/printing/DeviceText.h"
#include "host/printing/PdfFilePrinter.h"
#include "host/printing/PictureFile.h"
#include "host/printing/SurfacePainting.h"
#include "pdf/PdfJob.h"

namespace impaginatore::bench {
namespace {

const std::u32string& Prose() {
    static const std::u32string text = EngineText(256 * 1024, ProseShape::Paragraphs);
    return text;
}

std::shared_ptr<StdFont> SerifFont() {
    return std::make_shared<StdFont>("Liberation Serif", 11);
}

// Pieces of state.range(0) characters, taken along the prose.
template <typename Measure>
void MeasurePieces(benchmark::State& state, Measure&& measure) {
    const std::u32string_view text = Prose();
    const auto length = static_cast<std::size_t>(state.range(0));
    std::size_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(measure(text.substr(at, length)));
        at = (at + 997) % (text.size() - length);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_PrinterTextWidth(benchmark::State& state) {
    host::PdfFilePrinter printer;
    printer.SetFont(SerifFont());
    MeasurePieces(state, [&](std::u32string_view piece) { return printer.TextWidth(piece); });
}

void BM_PrinterTextWidthHinted(benchmark::State& state) {
    host::PdfFilePrinter printer;
    printer.SetFont(SerifFont());
    printer.BeginMeasuring(Prose());
    MeasurePieces(state, [&](std::u32string_view piece) { return printer.TextWidth(piece); });
    printer.EndMeasuring();
}

// What every TextWidth cost before the advances were cached.
void BM_QtHorizontalAdvance(benchmark::State& state) {
    QPdfWriter device(QStringLiteral("/dev/null"));
    device.setResolution(1440);
    const QFontMetricsF metrics(QFont(QStringLiteral("Liberation Serif"), 11), &device);
    MeasurePieces(state, [&](std::u32string_view piece) {
        return metrics.horizontalAdvance(host::DeviceText(piece));
    });
}

// The whole road to a PDF file: engine, measurement, drawing, the printers' PDF writer.
void BM_PrintToPdf(benchmark::State& state, int align) {
    QTemporaryDir folder;
    qputenv(host::PdfFilePrinter::kFolderVariable, QFile::encodeName(folder.path()));
    auto printer = std::make_shared<host::PdfFilePrinter>();
    struct OnePrinter final : Host {
        std::shared_ptr<Surface> printer;
        std::shared_ptr<Surface> Printer() override { return printer; }
        void SetPrinter(std::shared_ptr<Surface>) override {}
        std::vector<std::shared_ptr<Surface>> Printers() override { return {printer}; }
        std::shared_ptr<StdFont> NewStdFont() override { return SerifFont(); }
    } host;
    host.printer = printer;
    Impaginatore engine(host);
    engine.SetFont(SerifFont());
    engine.ScalaMargini = 7;
    engine.LeftMargin = engine.RightMargin = engine.TopMargin = engine.DownMargin = 2;
    engine.Align = align;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.PrintText(Prose()));
        QFile::remove(printer->LastFile());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Prose().size()));
}

// Qt's PDF writer alone: the same number of lines of prose drawn with drawText, 55 a page.
void BM_PdfDrawTextOnly(benchmark::State& state) {
    const std::u32string_view text = Prose();
    std::vector<QString> lines;
    for (std::size_t at = 0; at + 100 < text.size(); at += 100)
        lines.push_back(host::DeviceText(text.substr(at, 100)));
    for (auto _ : state) {
        QPdfWriter writer(QStringLiteral("/dev/null"));
        writer.setResolution(1440);
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("Liberation Serif"), 11));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0 && i % 55 == 0)
                writer.newPage();
            painter.drawText(QPointF(1134, 1134 + 253 * static_cast<double>(i % 55)), lines[i]);
        }
    }
}

// The same lines drawn as glyph runs shaped beforehand: what the PDF writer costs without Qt's
// shaping of each line.
void BM_PdfDrawGlyphRunsOnly(benchmark::State& state) {
    const std::u32string_view text = Prose();
    QPdfWriter probe(QStringLiteral("/dev/null"));
    probe.setResolution(1440);
    const QFont font(QFont(QStringLiteral("Liberation Serif"), 11), &probe);
    std::vector<QList<QGlyphRun>> runs;
    for (std::size_t at = 0; at + 100 < text.size(); at += 100) {
        QTextLayout layout(host::DeviceText(text.substr(at, 100)), font, &probe);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        runs.push_back(layout.glyphRuns());
    }
    for (auto _ : state) {
        QPdfWriter writer(QStringLiteral("/dev/null"));
        writer.setResolution(1440);
        QPainter painter(&writer);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (i > 0 && i % 55 == 0)
                writer.newPage();
            for (const QGlyphRun& run : runs[i])
                painter.drawGlyphRun(QPointF(1134, 1134 + 253 * static_cast<double>(i % 55)), run);
        }
    }
}

// The same glyph runs written by the printers' own PDF writer, at libdeflate's level
// state.range(0) (0: not compressed), into memory, on the caller's thread or the writer's worker
// (state.range(1)).
void BM_PdfJobGlyphRunsOnly(benchmark::State& state) {
    const std::u32string_view text = Prose();
    QPdfWriter probe(QStringLiteral("/dev/null"));
    probe.setResolution(1440);
    const QFont font(QFont(QStringLiteral("Liberation Serif"), 11), &probe);
    std::vector<QGlyphRun> runs;
    for (std::size_t at = 0; at + 100 < text.size(); at += 100) {
        QTextLayout layout(host::DeviceText(text.substr(at, 100)), font, &probe);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        runs.push_back(layout.glyphRuns().front());
    }
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    int64_t bytes = 0;
    for (auto _ : state) {
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        host::pdf::PdfJob job(file, static_cast<int>(state.range(0)),
                              state.range(1) == 0 ? host::pdf::PdfWriter::Threading::kInline
                                                  : host::pdf::PdfWriter::Threading::kWorker);
        job.BeginPage(a4);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (i > 0 && i % 55 == 0) {
                job.EndPage();
                job.BeginPage(a4);
            }
            const QRawFont face = runs[i].rawFont();
            const QList<quint32> glyphs = runs[i].glyphIndexes();
            const QList<QPointF> positions = runs[i].positions();
            job.DrawGlyphs(job.FontOf(face), face, glyphs.constData(), positions.constData(),
                           glyphs.size(), QPointF(1134, 1134 + 253 * static_cast<double>(i % 55)));
        }
        job.Finish(QStringLiteral("bench"), QDateTime::currentDateTime());
        bytes = file.size();
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}

// A photograph of 960 x 720 pixels, smooth colours and noise (some 105 KB as a JPEG), written by
// the printers' PDF writer on the caller's thread at level 1, into memory: as its colour pixels
// (state.range(0) 0), as their grey (1), and as the JPEG file they were decoded from (2).
void BM_PdfJobPicture(benchmark::State& state) {
    QImage photograph(960, 720, QImage::Format_RGB32);
    uint32_t noise = 7;
    for (int y = 0; y < photograph.height(); ++y) {
        for (int x = 0; x < photograph.width(); ++x) {
            int channels[] = {128 + int(90 * std::sin(x * 0.013 + y * 0.007)),
                              128 + int(80 * std::cos(y * 0.011 - x * 0.004)),
                              100 + int(60 * std::sin((x + y) * 0.009))};
            for (int& channel : channels) {
                noise = noise * 1664525u + 1013904223u;
                channel = std::clamp(channel + int((noise >> 24) % 13) - 6, 0, 255);
            }
            photograph.setPixel(x, y, qRgb(channels[0], channels[1], channels[2]));
        }
    }
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    photograph.save(&buffer, "JPEG", 90);
    const QImage decoded = QImage::fromData(file);
    const QImage pixels =
        state.range(0) == 1 ? decoded.convertToFormat(QImage::Format_Grayscale8) : decoded;
    const Picture loaded = host::PictureFromImage(pixels, 3780, 3780);
    const Picture picture = state.range(0) == 2
                                ? Picture(loaded.Pixels(), loaded.Width(), loaded.Height(),
                                          std::make_shared<std::string>(file.toStdString()))
                                : loaded;
    const QImage image = host::ImageOfPicture(picture);
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    int64_t bytes = 0;
    for (auto _ : state) {
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        host::pdf::PdfJob job(pdf, 1, host::pdf::PdfWriter::Threading::kInline);
        job.BeginPage(a4);
        job.DrawImage(picture, image, QRectF(0, 0, 14400, 10800));
        job.Finish(QStringLiteral("bench"), QDateTime::currentDateTime());
        bytes = pdf.size();
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_PrinterTextWidth)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_PrinterTextWidthHinted)->Arg(10)->Arg(100)->Arg(1000)->Arg(100000);
BENCHMARK(BM_QtHorizontalAdvance)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK_CAPTURE(BM_PrintToPdf, left, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PrintToPdf, justified, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfDrawTextOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfDrawGlyphRunsOnly)->Unit(benchmark::kMillisecond);
// Level, then where the writer compresses and writes: 0 on the caller's thread, 1 on its worker
// (timed by the wall clock, the worker's time being on another thread).
BENCHMARK(BM_PdfJobGlyphRunsOnly)
    ->ArgsProduct({{0, 1, 6}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfJobPicture)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace impaginatore::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
