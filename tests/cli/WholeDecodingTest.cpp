// Input decoding: UTF-8 when valid, else Windows-1252 byte by byte; every line end becomes the
// engine's CR LF; positions map back to the input's characters. And the cut at form feeds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/core/Layout.h"
#include "cli/core/WholeDecoding.h"

namespace impaginatore::cli {
namespace {

TEST(WholeDecodingTest, DecodesAndNormalisesLineEnds) {
    struct Row {
        const char* why;
        std::string bytes;
        std::u32string text;
        Encoding encoding;
    };
    const std::vector<Row> rows = {
        {"empty input", "", U"", Encoding::Utf8},
        {"ASCII with LF", "a\nb\n", U"a\r\nb\r\n", Encoding::Utf8},
        {"CR LF stays one line end", "a\r\nb", U"a\r\nb", Encoding::Utf8},
        {"a lone CR is an ordinary character", "a\rb", U"a\rb", Encoding::Utf8},
        {"LF LF is an empty paragraph", "a\n\nb", U"a\r\n\r\nb", Encoding::Utf8},
        {"CR CR LF: the first CR is ordinary", "a\r\r\n", U"a\r\r\n", Encoding::Utf8},
        {"two-, three- and four-byte UTF-8", "\xC3\xA8 \xE2\x82\xAC \xF0\x9F\x98\x80",
         U"\u00E8 \u20AC \U0001F600", Encoding::Utf8},
        {"a byte order mark is dropped", "\xEF\xBB\xBFok", U"ok", Encoding::Utf8},
        {"form feed kept for the layout", "a\fb", U"a\fb", Encoding::Utf8},
        {"Latin-1 byte: Windows-1252", "caf\xE9", U"caf\u00E9", Encoding::Windows1252},
        {"the euro sign of Windows-1252", "\x80 5", U"\u20AC 5", Encoding::Windows1252},
        {"curly quotes and dashes", "\x93x\x94\x96", U"\u201Cx\u201D\u2013", Encoding::Windows1252},
        {"undefined bytes keep their value", "\x81\x8D\x8F\x90\x9D",
         U"\u0081\u008D\u008F\u0090\u009D", Encoding::Windows1252},
        {"UTF-8 cut short", "ok \xC3", U"ok \u00C3", Encoding::Windows1252},
        {"overlong form of /", "\xC0\xAF", U"\u00C0\u00AF", Encoding::Windows1252},
        {"a surrogate in UTF-8", "\xED\xA0\x80", U"\u00ED\u00A0\u20AC", Encoding::Windows1252},
        {"above U+10FFFF", "\xF4\x90\x80\x80", U"\u00F4\u0090\u20AC\u20AC", Encoding::Windows1252},
        {"a stray continuation byte", "a\x80z\n", U"a\u20ACz\r\n", Encoding::Windows1252},
        {"NUL is a character", std::string("a\0b", 3), std::u32string(U"a\0b", 3), Encoding::Utf8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const InputText input = DecodeInput(row.bytes);
        EXPECT_EQ(row.text, input.text);
        EXPECT_EQ(row.encoding, input.encoding);
    }
}

TEST(WholeDecodingTest, DecodesTheSameWhereverALongAsciiRunIsBroken) {
    // Runs of ASCII are passed over sixteen bytes at a time, then eight, then one: whatever ends
    // a run must be seen at any offset into each of those, the last bytes of the input included.
    struct Row {
        const char* why;
        std::string inserted;
        std::u32string text;
        Encoding encoding;
    };
    const std::vector<Row> rows = {
        {"a two-byte character", "\xC3\xA8", U"\u00E8", Encoding::Utf8},
        {"a four-byte character", "\xF0\x9F\x98\x80", U"\U0001F600", Encoding::Utf8},
        {"a lone LF", "\n", U"\r\n", Encoding::Utf8},
        {"CR LF", "\r\n", U"\r\n", Encoding::Utf8},
        {"a stray continuation byte", "\x80", U"\u20AC", Encoding::Windows1252},
        {"a lead byte without its continuation", "\xC3", U"\u00C3", Encoding::Windows1252},
    };
    constexpr size_t kLength = 56;  // two blocks of sixteen, a word of eight, and more
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The run first, or after a letter that is not ASCII (è in the row's encoding): the
        // decoder has made a character before it then, and takes it on its fast path.
        const std::string letter = row.encoding == Encoding::Utf8 ? "\xC3\xA8" : "\xE8";
        for (const std::string& before : {std::string(), letter}) {
            SCOPED_TRACE(before.empty() ? "the run first" : "after a letter");
            for (size_t at = 0; at <= kLength; ++at) {
                SCOPED_TRACE("after " + std::to_string(at) + " ASCII bytes");
                const std::string bytes =
                    before + std::string(at, 'a') + row.inserted + std::string(kLength - at, 'z');
                const InputText input = DecodeInput(bytes);
                EXPECT_TRUE(std::u32string(before.empty() ? U"" : U"\u00E8") +
                                std::u32string(at, U'a') + row.text +
                                std::u32string(kLength - at, U'z') ==
                            input.text);
                EXPECT_EQ(row.encoding, input.encoding);
            }
        }
    }
}

TEST(WholeDecodingTest, PositionsMapBackToTheInputsCharacters) {
    const InputText input = DecodeInput("ab\ncd\r\ne\n");  // 9 characters in the input
    ASSERT_EQ(U"ab\r\ncd\r\ne\r\n", input.text);
    EXPECT_EQ((std::vector<size_t>{2, 9}), input.addedCarriageReturns);
    EXPECT_EQ(0u, input.InputCharacters(0));
    EXPECT_EQ(2u, input.InputCharacters(2));  // "ab"
    EXPECT_EQ(3u, input.InputCharacters(4));  // "ab\n": the added CR is no character
    EXPECT_EQ(7u, input.InputCharacters(8));  // through the file's own CR LF
    EXPECT_EQ(9u, input.InputCharacters(input.text.size()));
}

TEST(WholeDecodingTest, FormFeedsCutPages) {
    struct Row {
        const char* why;
        std::u32string text;
        std::vector<std::u32string> pages;
    };
    const std::vector<Row> rows = {
        {"no form feed: one page", U"a\r\nb", {U"a\r\nb"}},
        {"empty text: one empty page", U"", {U""}},
        {"a form feed between lines", U"a\r\n\fb", {U"a\r\n", U"b"}},
        {"the line end after a form feed belongs to it", U"a\r\n\f\r\nb\r\n", {U"a\r\n", U"b\r\n"}},
        {"only one line end goes with it", U"a\f\r\n\r\nb", {U"a", U"\r\nb"}},
        {"a form feed at the end adds no page", U"a\r\n\f\r\n", {U"a\r\n"}},
        {"a form feed at the start makes an empty first page", U"\fa", {U"", U"a"}},
        {"two form feeds: an empty page between", U"a\f\fb", {U"a", U"", U"b"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        std::vector<std::u32string> pages;
        for (std::u32string_view page : SplitPages(row.text))
            pages.emplace_back(page);
        EXPECT_EQ(row.pages, pages);
    }
}

}  // namespace
}  // namespace impaginatore::cli
