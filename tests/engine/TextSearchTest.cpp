// The searches over whole texts go through the C library's wide-character search, which reads
// them in blocks: wherever a character falls against those, and a CR alone, doubled or before
// its LF, they must find what text.find finds.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/TextSearch.h"

namespace impaginatore {
namespace {

// The expected value is computed by find itself, so rows without a line end, or with a start past
// the end, require the same npos that find returns.
TEST(TextSearch, FindsTheCrLfThatFindFinds) {
    struct Row {
        std::u32string text;
        std::size_t from;
        const char* why;
    };
    // These lengths place the CR around a boundary at 16 characters: after fifteen letters it has
    // index 15 and its LF index 16, after sixteen it has index 16. In the row that starts at 17,
    // the search begins on the first LF and must go on to the CR at 34.
    const std::u32string fifteen(15, U'a');
    const std::u32string sixteen(16, U'a');
    const Row rows[] = {
        {U"", 0, "an empty text"},
        {U"\r\n", 0, "a line end alone"},
        {U"\r\n", 1, "a search from its LF"},
        {U"\r\n", 5, "a search from past the end"},
        {U"abc\r", 0, "a CR that ends the text"},
        {U"\n\r", 0, "LF before CR"},
        {U"a\rb\r\r\nc", 0, "lone CRs, then a CR doubled before its LF"},
        {fifteen + U"\r\n", 0, "a CR last in the first block, its LF in the next"},
        {sixteen + U"\r\n", 0, "a CR first in the second block"},
        {fifteen + U"\rx" + sixteen + U"\r\n", 0, "a lone CR in one block, the line end later"},
        {sixteen + sixteen + U"ab\r\n", 3, "a line end in the tail after whole blocks"},
        {sixteen + U"\r\n" + sixteen + U"\r\n", 17, "a search from the first LF"},
        {sixteen + sixteen + sixteen, 0, "blocks without a CR"},
        {U"\U0001F600\u4e2d\r\n", 0, "characters beyond ASCII and the BMP"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(std::u32string_view(row.text).find(U"\r\n", row.from),
                  FindParagraphEnd(row.text, row.from));
    }
}

// The generator has a fixed seed, so a failing round fails again on the next run.
TEST(TextSearch, FindsEveryLineEndAndFormFeedOfRandomTexts) {
    std::mt19937 random(5);
    // The many a's keep the searched characters sparse, so searches also have to cross stretches
    // without a match.
    const std::u32string kCharacters = U"aaaaaaaaaaaaaaaa \r\n\f\u00e8\U0010FFFF";
    for (int round = 0; round < 2000; ++round) {
        std::u32string text(random() % 120, U'a');
        for (char32_t& c : text)
            c = kCharacters[random() % kCharacters.size()];
        const std::u32string_view view(text);
        // The start runs to one past the text's size, which covers both an empty remainder and a
        // start beyond the end.
        for (std::size_t from = 0; from <= text.size() + 1; ++from) {
            ASSERT_EQ(view.find(U"\r\n", from), FindParagraphEnd(view, from)) << "round " << round;
            ASSERT_EQ(view.find(U'\f', from), FindCharacter(view, U'\f', from)) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace impaginatore
