// The tool's input decoded a piece at a time: wherever the pieces are cut, they join to exactly
// the whole decode, and the pages read ahead from the bytes are the pages SplitPages cuts from
// the whole text, each view of whole paragraphs.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cli/core/Layout.h"
#include "cli/core/PageReader.h"
#include "cli/core/PieceDecoding.h"
#include "cli/core/WholeDecoding.h"

namespace impaginatore::cli {
namespace {

// A byte offset where the page reader cuts a piece.
constexpr size_t kReaderPiece = PageReader::kPieceBytes;

// `fill` bytes of ASCII prose, paragraphs ended by LF, then `tail`.
std::string Prose(size_t fill, const std::string& tail = {}) {
    std::string text;
    for (size_t i = 0; text.size() < fill; ++i)
        text += (i % 13 == 12) ? "fine\n" : "parola ";
    text.resize(fill);
    return text + tail;
}

struct Row {
    const char* why;
    std::string bytes;
};

// Inputs with something at a piece boundary of the reader, and the small cases of each rule.
std::vector<Row> Rows() {
    return {
        {"empty", ""},
        {"UTF-8 with lone LFs", "uno\ndue \xC3\xA8\ntre\n"},
        {"Windows-1252", "caff\xE8\nperch\xE9\r\n\x93s\xEC\x94\n"},
        {"a byte order mark, then an LF at once", "\xEF\xBB\xBF\nok\n"},
        {"only a byte order mark", "\xEF\xBB\xBF"},
        {"CR LF, lone CR, CR CR LF", "a\r\nb\rc\r\r\nd\n"},
        {"form feeds with and without their line end", "a\n\fb\f\nc\f\f\r\nd\n\f\n"},
        {"a form feed first and last", "\fa\nb\f"},
        {"CR LF split across the reader's piece", Prose(kReaderPiece - 1, "\r\nrest\n")},
        {"LF right after the reader's piece", Prose(kReaderPiece, "\nrest\n")},
        {"a two-byte character across the piece", Prose(kReaderPiece - 1, "\xC3\xA8 fine\n")},
        {"a four-byte character across the piece",
         Prose(kReaderPiece - 2, "\xF0\x9F\x98\x80 fine\n")},
        {"a form feed at the piece's end, its line end in the next",
         Prose(kReaderPiece - 1, "\f\r\nnext page\n")},
        {"one paragraph longer than several pieces",
         std::string(3 * kReaderPiece + 17, 'x') + "\n" + Prose(5000)},
        {"Windows-1252 far into a long input", Prose(2 * kReaderPiece + 3, "\xE8\n")},
        // The character before a backspace waits for what follows it, in the next piece too.
        {"overstruck bold and underlined words",
         "a w\bwo\bor\brd\bd, _\bu_\bn, caff\xC3\xA8\b\xC3\xA8, \xC3\xA8\b_ and\bx\n"},
        {"an overstrike cut by the reader's piece", Prose(kReaderPiece - 1, "X\bX fine\n")},
        {"an underscore struck over the reader's last byte", Prose(kReaderPiece, "\b_ fine\n")},
        {"a two-byte letter struck over across the piece",
         Prose(kReaderPiece - 2, "\xC3\xA8\b\xC3\xA8 fine\n")},
        {"Windows-1252 struck over across the piece", Prose(kReaderPiece - 1, "\xE8\b_\n")},
    };
}

// Decodes `bytes` in pieces of `pieceBytes` and joins them.
InputText DecodeInPieces(const std::string& bytes, size_t pieceBytes) {
    InputText joined;
    joined.encoding = EncodingOf(bytes);
    PieceDecoder decoder(bytes, joined.encoding);
    while (decoder.DecodeNext(pieceBytes, joined.text, &joined.addedCarriageReturns)) {
    }
    return joined;
}

TEST(PieceDecodingTest, PiecesJoinToTheWholeDecodeWhereverTheyAreCut) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.why);
        const InputText whole = DecodeInput(row.bytes);
        // Short pieces put a cut at every byte of the small inputs: inside CR LF, inside a
        // sequence, right after a byte order mark.
        for (size_t pieceBytes : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, kReaderPiece}) {
            SCOPED_TRACE("pieces of " + std::to_string(pieceBytes) + " bytes");
            const InputText joined = DecodeInPieces(row.bytes, pieceBytes);
            EXPECT_EQ(whole.encoding, joined.encoding);
            EXPECT_TRUE(whole.text == joined.text);
            EXPECT_EQ(whole.addedCarriageReturns, joined.addedCarriageReturns);
        }
    }
}

TEST(PieceDecodingTest, CountsOfTheInputsCharactersAreTheWholeDecodes) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.why);
        const InputText whole = DecodeInput(row.bytes);
        const EncodedInput input(row.bytes);
        EXPECT_EQ(whole.InputCharacters(whole.text.size()), input.Characters());
        // Every count on a small input; on a long one, around each added CR and the ends.
        std::vector<size_t> counts = {0, 1, whole.text.size()};
        for (size_t at : whole.addedCarriageReturns) {
            counts.insert(counts.end(), {at, at + 1, at + 2});
            if (counts.size() > 30)
                break;
        }
        if (whole.text.size() < 64) {
            for (size_t count = 0; count <= whole.text.size(); ++count)
                counts.push_back(count);
        }
        for (size_t count : counts) {
            if (count > whole.text.size())
                continue;
            EXPECT_EQ(whole.InputCharacters(count), InputCharacters(input, count))
                << "count " << count;
        }
    }
}

TEST(PieceDecodingTest, PagesReadAheadAreSplitPagesOfTheWholeText) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.why);
        const InputText whole = DecodeInput(row.bytes);
        const std::vector<std::u32string_view> expected = SplitPages(whole.text);
        size_t expectedCharacters = 0;
        for (std::u32string_view page : expected)
            expectedCharacters += page.size();
        const EncodedInput input(row.bytes);
        EXPECT_EQ(expectedCharacters, PageCharacters(input));

        // Read with views of several sizes, from pieces of several sizes: each view is whole
        // paragraphs through the first CR LF at `atLeast` or later, or the page's rest; together
        // they are the page.
        for (const auto& [pieceBytes, atLeast] :
             std::vector<std::pair<size_t, size_t>>{{kReaderPiece, 0},
                                                    {kReaderPiece, 4096},
                                                    {kReaderPiece, 100000},
                                                    {1, 0},
                                                    {1, 3},
                                                    {2, 1},
                                                    {7, 5000}}) {
            SCOPED_TRACE("views of at least " + std::to_string(atLeast) + " from pieces of " +
                         std::to_string(pieceBytes) + " bytes");
            PageReader reader(input, pieceBytes);
            std::vector<std::u32string> pages;
            while (reader.NextPage()) {
                std::u32string page;
                while (!reader.AtPageEnd()) {
                    const std::u32string_view view = reader.Ahead(atLeast);
                    ASSERT_FALSE(view.empty());
                    const size_t crLf = view.find(U"\r\n", atLeast);
                    if (reader.EndsAfter(view.size()))
                        EXPECT_TRUE(crLf == std::u32string_view::npos || crLf + 2 == view.size());
                    else
                        EXPECT_EQ(view.size(), crLf + 2) << "a view ends after its first CR LF";
                    page += view;
                    reader.Skip(view.size());
                }
                pages.push_back(std::move(page));
            }
            ASSERT_EQ(expected.size(), pages.size());
            for (size_t i = 0; i < pages.size(); ++i)
                EXPECT_TRUE(expected[i] == pages[i]) << "page " << i + 1;
        }
    }
}

TEST(PieceDecodingTest, SkippingAPageLeavesTheNextOneWhole) {
    // The layout may leave a page's rest unread; the next page starts at the form feed anyway.
    const std::string bytes = Prose(3 * kReaderPiece) + "\f\nsecond page\n\fthird";
    const EncodedInput input(bytes);
    PageReader reader(input);
    ASSERT_TRUE(reader.NextPage());
    reader.Skip(reader.Ahead(10).size());
    ASSERT_TRUE(reader.NextPage());
    EXPECT_TRUE(reader.Ahead(1000) == U"second page\r\n");
    ASSERT_TRUE(reader.NextPage());
    EXPECT_TRUE(reader.Ahead(0) == U"third");
    EXPECT_TRUE(reader.EndsAfter(5));
    EXPECT_FALSE(reader.NextPage());
}

}  // namespace
}  // namespace impaginatore::cli
