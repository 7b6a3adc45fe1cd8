// The tool's input decoding on 1 MB of generated prose (UTF-8, mostly ASCII): deciding the
// encoding over all the bytes, and decoding them into the engine's text in pieces of 64 KB as
// impagina prints, in either encoding.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/ItalianProse.h"
#include "cli/core/PieceDecoding.h"
#include "decoding/SystemCodePage.h"

namespace impaginatore::bench {
namespace {

const std::string& Utf8Prose() {
    static const std::string bytes = MakeProse(1000000, ProseShape::Paragraphs);
    return bytes;
}

// The same prose with every byte that is not ASCII made one Windows-1252 letter.
const std::string& Windows1252Prose() {
    static const std::string bytes = [] {
        std::string text = Utf8Prose();
        for (char& byte : text) {
            if (static_cast<unsigned char>(byte) >= 0x80)
                byte = '\xE8';
        }
        return text;
    }();
    return bytes;
}

void BM_EncodingOf(benchmark::State& state) {
    const std::string& bytes = Utf8Prose();
    for (auto _ : state)
        benchmark::DoNotOptimize(cli::EncodingOf(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void DecodePieces(benchmark::State& state, const std::string& bytes) {
    const cli::Encoding encoding = cli::EncodingOf(bytes);
    std::u32string piece;
    std::vector<size_t> added;
    for (auto _ : state) {
        cli::PieceDecoder decoder(bytes, encoding);
        while (decoder.DecodeNext(65536, piece, &added)) {
            benchmark::DoNotOptimize(piece.data());
            piece.clear();
            added.clear();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_PieceDecodingUtf8(benchmark::State& state) {
    DecodePieces(state, Utf8Prose());
}

void BM_PieceDecodingWindows1252(benchmark::State& state) {
    DecodePieces(state, Windows1252Prose());
}

}  // namespace

BENCHMARK(BM_EncodingOf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PieceDecodingUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PieceDecodingWindows1252)->Unit(benchmark::kMillisecond);

}  // namespace impaginatore::bench

BENCHMARK_MAIN();
