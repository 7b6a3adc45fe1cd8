// The pages' deflater: whatever it is given, its stream inflates (zlib format, checksum and all)
// to exactly that, however much room the stream turns out to need.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/FastDeflater.h"
#include "tests/host/PdfFileChecks.h"

namespace impaginatore::testing {
namespace {

using host::pdf::FastDeflater;
using namespace std::string_literals;

// Bytes that do not compress: a xorshift generator's.
std::string Noise(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        byte = static_cast<char>(seed >> 24);
    }
    return bytes;
}

// A page's text operators, which repeat with small changes.
std::string PageLike(int lines) {
    std::string page;
    for (int line = 0; line < lines; ++line) {
        page += "1 0 0 1 56.6929 -" + std::to_string(70 + line * 13) + ".5 Tm[(\0D\0Q\0R"s;
        page += ")-" + std::to_string(line % 97) + ".3(\0W\0K\0H)]TJ\n"s;
    }
    return page;
}

TEST(FastDeflater, StreamsInflateToTheirData) {
    struct Row {
        const char* why;
        std::string data;
    };
    // One deflater for every row, in this order: a stream that needs more room than the one
    // before it, and a small one after a large one, reuse the buffers the others left.
    const std::vector<Row> rows = {
        {"nothing", ""},
        {"one byte", "q"},
        {"a page of text", PageLike(60)},
        {"noise, which takes more room than half its size (stored blocks)", Noise(300000, 7)},
        {"a small page after a large stream", PageLike(2)},
        {"one byte repeated over several blocks", std::string(1 << 20, 'x')},
        {"noise larger than any room taken before", Noise(3 << 20, 11)},
        {"every byte value, the escaped ones among them", [] {
             std::string bytes;
             for (int i = 0; i < 256 * 40; ++i)
                 bytes += static_cast<char>(i * 7);
             return bytes;
         }()},
    };
    FastDeflater deflater;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const std::string compressed(deflater.Compress(row.data));
        ASSERT_FALSE(compressed.empty());
        EXPECT_EQ(row.data, Inflated(compressed));
    }
}

TEST(FastDeflater, TextCompressesAndNoiseIsBounded) {
    FastDeflater deflater;
    const std::string page = PageLike(200);
    EXPECT_LT(deflater.Compress(page).size() * 4, page.size());
    // Noise goes in stored blocks: its size plus a few bytes a block of 64 KB.
    const std::string noise = Noise(1 << 20, 3);
    EXPECT_LE(deflater.Compress(noise).size(), noise.size() + 17 * 5 + 400);
}

}  // namespace
}  // namespace impaginatore::testing
