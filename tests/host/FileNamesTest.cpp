// File names held as bytes, cut to fit a file system's limit: between characters when the bytes
// are UTF-8, after any byte when they are not.

#include "host/printing/FileNames.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <vector>

namespace impaginatore::testing {
namespace {

using host::CutToBytes;
using host::LongestFileName;

TEST(FileNames, BytesAreCutBetweenCharactersWhenTheyAreUtf8) {
    struct Row {
        const char* why;
        QByteArray name;
        size_t bytes;
        QByteArray expected;
    };
    const std::vector<Row> rows = {
        {"a name that fits is kept", "report.pdf", 10, "report.pdf"},
        {"ASCII is cut at the limit", "report.pdf", 6, "report"},
        {"a two-byte letter is not split", "caf\xC3\xA9s", 4, "caf"},
        {"a letter keeps its combining accent",
         "e\xCC\x81"
         "e\xCC\x81",
         5, "e\xCC\x81"},
        {"an emoji of four bytes is not split", "a\xF0\x9F\x98\x80", 4, "a"},
        {"Latin-1 bytes, which are not UTF-8, are cut at the limit", "caf\xE9\xE9\xE9", 5,
         "caf\xE9\xE9"},
        {"nothing fits", "\xC3\xA9", 1, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(row.expected, CutToBytes(row.name, row.bytes));
    }
}

// A descriptor that is no folder tells nothing: the usual limit of Linux's file systems.
TEST(FileNames, WithoutAnAnswerTheLongestNameIs255Bytes) {
    EXPECT_EQ(255u, LongestFileName(-1));
}

}  // namespace
}  // namespace impaginatore::testing
