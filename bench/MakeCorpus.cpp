// Writes the benchmark corpus: impaginatore-corpus paragraphs|one-paragraph BYTES [SEED]
// prints about BYTES bytes of generated Italian-like prose (UTF-8, LF after each paragraph) on
// standard output. The same arguments give the same bytes on every machine.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/ItalianProse.h"

int main(int argc, char** argv) {
    using impaginatore::bench::ProseShape;
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s paragraphs|one-paragraph BYTES [SEED]\n", argv[0]);
        return 2;
    }
    const std::string_view kind = argv[1];
    if (kind != "paragraphs" && kind != "one-paragraph") {
        std::fprintf(stderr, "%s: unknown kind '%s'\n", argv[0], argv[1]);
        return 2;
    }
    char* end = nullptr;
    const unsigned long long bytes = std::strtoull(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || bytes == 0) {
        std::fprintf(stderr, "%s: BYTES must be a positive whole number, not '%s'\n", argv[0],
                     argv[2]);
        return 2;
    }
    const unsigned long long seed = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 1;
    const std::string text = impaginatore::bench::MakeProse(
        bytes, kind == "paragraphs" ? ProseShape::Paragraphs : ProseShape::OneParagraph, seed);
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
        std::perror(argv[0]);
        return 1;
    }
    return 0;
}
