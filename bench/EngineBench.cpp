// The engine alone, on a lean printer: lines per second for left and justified text, the page
// count of the capacity query, and one long paragraph with and without the measuring hint.

#include <benchmark/benchmark.h>

#include "bench/BenchText.h"
#include "bench/LeanSurface.h"
#include "engine/Impaginatore.h"

namespace impaginatore::bench {
namespace {

constexpr std::size_t kProseBytes = 256 * 1024;

const std::u32string& Prose() {
    static const std::u32string text = EngineText(kProseBytes, ProseShape::Paragraphs);
    return text;
}

// A4, margins of 2 cm, as the peers comparison prints.
void SetUpPage(Impaginatore& engine, int align) {
    engine.ScalaMargini = 7;
    engine.LeftMargin = engine.RightMargin = engine.TopMargin = engine.DownMargin = 2;
    engine.Align = align;
}

void PrintWholeText(benchmark::State& state, int align, bool hint, const std::u32string& text) {
    auto printer = std::make_shared<LeanSurface>();
    printer->UseHint(hint);
    LeanHost host(printer);
    Impaginatore engine(host);
    SetUpPage(engine, align);
    for (auto _ : state) {
        const bool printed = engine.PrintText(text);
        benchmark::DoNotOptimize(printed);
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(printer->Lines()), benchmark::Counter::kIsRate);
    state.counters["pages"] =
        static_cast<double>(printer->Pages()) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_PrintLeft(benchmark::State& state) {
    PrintWholeText(state, 0, true, Prose());
}
void BM_PrintJustified(benchmark::State& state) {
    PrintWholeText(state, 3, true, Prose());
}
void BM_PrintJustifiedContractOnly(benchmark::State& state) {
    PrintWholeText(state, 3, false, Prose());
}

// Pages the text takes, counted with the capacity query from each page's first character.
void BM_CountPages(benchmark::State& state) {
    auto printer = std::make_shared<LeanSurface>();
    LeanHost host(printer);
    Impaginatore engine(host);
    SetUpPage(engine, 3);
    const std::u32string& text = Prose();
    long pages = 0;
    for (auto _ : state) {
        for (int32_t start = 1; start <= static_cast<int32_t>(text.size());) {
            int32_t lastChar = 0;
            if (!engine.GetNextPage(text, start, lastChar, false))
                break;
            ++pages;
            start = lastChar + 1;
        }
    }
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}

// One paragraph without a break of state.range(0) bytes: without the hint each line measures
// the whole rest of the paragraph, so the time grows with the square of its length.
void BM_LongParagraph(benchmark::State& state, bool hint) {
    const std::u32string text =
        EngineText(static_cast<std::size_t>(state.range(0)), ProseShape::OneParagraph);
    PrintWholeText(state, 3, hint, text);
}

BENCHMARK(BM_PrintLeft)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintJustified)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintJustifiedContractOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountPages)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LongParagraph, hinted, true)
    ->RangeMultiplier(4)
    ->Range(16 << 10, 1 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LongParagraph, contract_only, false)
    ->RangeMultiplier(4)
    ->Range(16 << 10, 256 << 10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace impaginatore::bench

BENCHMARK_MAIN();
