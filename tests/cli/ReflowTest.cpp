// --reflow's joining of hard-wrapped lines: the rules as a table over decoded text, the same
// result wherever the pieces of a streamed input are cut, and --fit's count of input characters
// through the joins.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/core/Layout.h"
#include "cli/core/PageReader.h"
#include "cli/core/Reflow.h"
#include "cli/core/WholeDecoding.h"

namespace impaginatore::cli {
namespace {

// UTF-8 written out as the engine's text, one character per code point, for failure messages.
std::string Shown(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) {
        if (c == U'\r')
            out += "\\r";
        else if (c == U'\n')
            out += "\\n";
        else if (c == U'\f')
            out += "\\f";
        else if (c == U'\t')
            out += "\\t";
        else if (c < 0x80)
            out += static_cast<char>(c);
        else
            out += "<U+" + std::to_string(static_cast<unsigned>(c)) + ">";
    }
    return out;
}

// The input's bytes decoded as the tool decodes them, then reflowed.
std::u32string ReflowedBytes(const std::string& bytes) {
    return Reflowed(DecodeInput(bytes).text);
}

std::u32string Text(const std::string& utf8) {
    return DecodeInput(utf8).text;  // ASCII and UTF-8 expectations, LF written as CR LF
}

TEST(ReflowTest, JoinsHardWrappedLinesAndKeepsParagraphEnds) {
    struct Row {
        const char* why;
        std::string input;
        std::string expected;  // decoded: every LF becomes CR LF
    };
    const std::vector<Row> rows = {
        {"lines of one paragraph become one line", "one two\nthree\nfour\n",
         "one two three four\n"},
        {"a blank line ends a paragraph and stays", "a\nb\n\nc\nd\n", "a b\n\nc d\n"},
        {"several blank lines stay, one empty paragraph each", "a\n\n\n\nb\n", "a\n\n\n\nb\n"},
        {"a line of spaces and tabs is blank, kept as it is", "a\n \t \nb\n", "a\n \t \nb\n"},
        {"an indented line starts a paragraph, keeping its indentation",
         "first\nline\n  indented\ngoes on\n\tand a tab\nhere\n",
         "first line\n  indented goes on\n\tand a tab here\n"},
        {"the trailing spaces and tabs of a joined line become the one space",
         "trailing   \nnext\t\nlast\n", "trailing next last\n"},
        {"trailing spaces before a kept line end are kept", "a  \n\nb\n", "a  \n\nb\n"},
        {"CR LF line ends", "one\r\ntwo\r\n\r\nthree\r\n", "one two\n\nthree\n"},
        {"lone CR line ends, a kept one made CR LF", "one\rtwo\r\rthree\r", "one two\n\nthree\n"},
        {"line ends mixed", "a\r\nb\rc\nd", "a b c d"},
        {"a form feed ends the paragraph before and after it", "a\nb\n\fc\nd\n", "a b\n\fc d\n"},
        {"a form feed at a line's end, and its line end", "a\nb\f\nc\nd\n", "a b\f\nc d\n"},
        {"a form feed on a line of its own", "a\n\f\nb\n", "a\n\f\nb\n"},
        {"a hyphen at a line's end is joined with a space, nothing lost",
         "self-\ncontained co-\noperate\n", "self- contained co- operate\n"},
        {"bullets start list items", "intro\n- one\ngoes on\n* two\n+ three\n",
         "intro\n- one goes on\n* two\n+ three\n"},
        {"a bullet and an en dash of Unicode", "a\n\u2022 dot\n\u2013 dash\n",
         "a\n\u2022 dot\n\u2013 dash\n"},
        {"numbered and lettered items", "a\n1. one\n12) twelve\na) ay\nB. bee\nend\n",
         "a\n1. one\n12) twelve\na) ay\nB. bee end\n"},
        {"items in parentheses, roman numerals included", "a\n(a) one\n(iv) four\n(XII) twelve\n",
         "a\n(a) one\n(iv) four\n(XII) twelve\n"},
        {"a number in parentheses goes on the sentence", "with two steps:\n(1) assert copyright\n",
         "with two steps: (1) assert copyright\n"},
        {"no mark without its space: words and numbers at a line start join",
         "a\n-dash\n1.5 litres\nb.c\n2)x\n(iv)y\n", "a -dash 1.5 litres b.c 2)x (iv)y\n"},
        {"a word that only looks like a numeral in parentheses joins", "a\n(civil) law\n(ab) c\n",
         "a (civil) law (ab) c\n"},
        {"ten digits are no item number", "a\n1234567890. b\n", "a 1234567890. b\n"},
        {"a mark cut short by the text's end is no mark", "a\n12", "a 12"},
        {"a mark cut short by a line end is no mark", "a\n1.\nb\n", "a 1. b\n"},
        {"a final line end is kept; none is added", "a\nb", "a b"},
        {"an empty text", "", ""},
        {"a text of one line end", "\n", "\n"},
        {"a first line indented", "  a\nb\n", "  a b\n"},
        {"non-ASCII text joins as ASCII does", "caf\u00e9\n\u00e0 la\n", "caf\u00e9 \u00e0 la\n"},
        {"two or more spaces inside a line become one", "end.  Next   word\none.  Two\n",
         "end. Next word one. Two\n"},
        {"spaces inside a line and at a join, in a line read again after its start",
         "a\nb  c\n1.  item\n", "a b c\n1. item\n"},
        {"spaces inside a line whose kept end keeps its trailing spaces", "a  b  \n\nc\n",
         "a b  \n\nc\n"},
        {"an indentation stays, the spaces after it become one", "  a  b\n    c   d\n",
         "  a b\n    c d\n"},
        {"a blank run holding a tab stays as it is", "a \t b\t\tc  \td\n", "a \t b\t\tc  \td\n"},
        {"spaces around a form feed stay: a page's last line, the next one's indentation",
         "a  \f  b\n\f  c  d\n", "a  \f  b\n\f  c d\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const std::u32string expected = Text(row.expected);
        const std::u32string got = ReflowedBytes(row.input);
        EXPECT_EQ(Shown(expected), Shown(got));
    }
}

TEST(ReflowTest, ListMarksAreRecognisedAsTheirCharactersArrive) {
    struct Row {
        const char* why;
        std::u32string start;
        ListMark mark;
    };
    const std::vector<Row> rows = {
        {"a bullet alone may be one", U"-", ListMark::Partial},
        {"a bullet and its space", U"- ", ListMark::Complete},
        {"a number may go on", U"123", ListMark::Partial},
        {"a number and its dot", U"123.", ListMark::Partial},
        {"a number, dot and space", U"123. ", ListMark::Complete},
        {"a letter and a parenthesis", U"b) ", ListMark::Complete},
        {"two letters are no label outside parentheses", U"ab", ListMark::None},
        {"a parenthesis opening", U"(", ListMark::Partial},
        {"a roman numeral in parentheses may go on", U"(xi", ListMark::Partial},
        {"a roman numeral closed", U"(xix) ", ListMark::Complete},
        {"roman numerals are all one case", U"(Iv) ", ListMark::None},
        {"a dot after a parenthesised label is no mark", U"(a). ", ListMark::None},
        {"a letter then a word", U"a b", ListMark::None},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(static_cast<int>(row.mark), static_cast<int>(ListMarkAt(row.start)));
    }
}

// The sample holds every kind of line end and paragraph end, so that a cut falls in each.
// Runs of spaces inside its lines, after an indentation, a list mark and a join, are made one, so
// that a cut falls inside each.
const std::string kSample =
    "The licence  \r\nwraps  its lines\n\n  0. Definitions \t\nhere\rand (iv)   there\n(iv) item\n"
    "-  bullet\nself-\ncontained\f\nnext page\nends.  \r";

TEST(ReflowTest, APieceCutAtAnyPlaceReflowsAsTheWholeText) {
    const std::u32string decoded = DecodeInput(kSample).text;
    const std::u32string whole = Reflowed(decoded);
    std::vector<Reflow::Edit> wholeEdits;
    Reflow once(&wholeEdits);
    std::u32string unused;
    once.Add(decoded, unused);
    once.Finish(unused);
    for (size_t cut = 0; cut <= decoded.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        std::u32string pieces;
        std::vector<Reflow::Edit> edits;
        Reflow reflow(&edits);
        reflow.Add(std::u32string_view(decoded).substr(0, cut), pieces);
        reflow.Add(std::u32string_view(decoded).substr(cut), pieces);
        reflow.Finish(pieces);
        EXPECT_EQ(Shown(whole), Shown(pieces));
        EXPECT_TRUE(edits == wholeEdits) << "the same edits wherever the text is cut";
    }
}

TEST(ReflowTest, TheEditsAndTheCopiesBetweenThemRebuildTheReflowedText) {
    // Each edit replaces blanks and line ends with one space or a CR LF; the source between two
    // edits is copied as it is. Rebuilt so, the sample gives the reflowed text exactly.
    const std::u32string source = DecodeInput(kSample).text;
    std::vector<Reflow::Edit> edits;
    Reflow reflow(&edits);
    std::u32string made;
    reflow.Add(source, made);
    reflow.Finish(made);
    ASSERT_EQ(Shown(Reflowed(source)), Shown(made));
    std::u32string rebuilt;
    size_t from = 0;
    bool collapsed = false;  // a run of spaces inside a line made one
    for (const Reflow::Edit& edit : edits) {
        ASSERT_LE(from, edit.sourceAt);
        ASSERT_EQ(rebuilt.size() + (edit.sourceAt - from), edit.madeAt) << "nothing else changes";
        rebuilt.append(source, from, edit.sourceAt - from);
        const std::u32string replaced = source.substr(edit.sourceAt, edit.sourceLength);
        const std::u32string replacing = made.substr(edit.madeAt, edit.madeLength);
        EXPECT_EQ(std::u32string::npos, replaced.find_first_not_of(U" \t\r\n")) << Shown(replaced);
        EXPECT_TRUE(replacing == U" " || replacing == U"\r\n") << Shown(replacing);
        collapsed = collapsed ||
                    (replacing == U" " && replaced.find_first_not_of(U' ') == std::u32string::npos);
        rebuilt += replacing;
        from = edit.sourceAt + edit.sourceLength;
    }
    rebuilt.append(source, from);
    EXPECT_EQ(Shown(made), Shown(rebuilt));
    EXPECT_TRUE(collapsed) << "the sample has a run of spaces inside a line";
}

// The pages a reader gives, read in views of whole paragraphs.
std::vector<std::u32string> PagesOf(const EncodedInput& input, size_t pieceBytes, bool reflow) {
    PageReader reader(input, pieceBytes, reflow);
    std::vector<std::u32string> pages;
    while (reader.NextPage()) {
        std::u32string page;
        while (!reader.AtPageEnd()) {
            const std::u32string_view view = reader.Ahead(0);
            page += view;
            reader.Skip(view.size());
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

TEST(ReflowTest, ThePageReaderReflowsPiecesOfEverySizeAsTheWholeText) {
    const EncodedInput input(kSample);
    const std::u32string reflowed = Reflowed(DecodeInput(kSample).text);
    // The whole reflowed text cut into pages as the layout cuts it.
    std::vector<std::u32string> expected;
    for (const std::u32string_view page : SplitPages(reflowed))
        expected.emplace_back(page);
    ASSERT_EQ(2u, expected.size()) << "the sample has a form feed";
    for (size_t pieceBytes = 1; pieceBytes <= kSample.size() + 1; ++pieceBytes) {
        SCOPED_TRACE("pieces of " + std::to_string(pieceBytes) + " bytes");
        const std::vector<std::u32string> pages = PagesOf(input, pieceBytes, true);
        ASSERT_EQ(expected.size(), pages.size());
        for (size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(Shown(expected[i]), Shown(pages[i])) << "page " << i + 1;
    }
    // Without --reflow the same reader keeps every line.
    const std::u32string kept = DecodeInput("The licence  \r\nwraps  its lines\n\n").text;
    EXPECT_EQ(Shown(kept), Shown(PagesOf(input, 5, false)[0].substr(0, kept.size())));
}

TEST(ReflowTest, APieceOfBlanksLongerThanWhatIsHeldIsKeptAsItIs) {
    // Spaces beyond what the filter holds back go out as they are, the same whole or in pieces;
    // a join still adds its one space.
    const std::string blanks(10000, ' ');
    const std::string bytes = "a" + blanks + "\nb\n";
    const std::u32string got = ReflowedBytes(bytes);
    ASSERT_TRUE(got.starts_with(U"a ") && got.ends_with(U" b\r\n")) << Shown(got);
    EXPECT_EQ(got.size() - 3, got.find_first_not_of(U' ', 1)) << "only spaces between";
    const EncodedInput input(bytes);
    const std::vector<std::u32string> pages = PagesOf(input, 333, true);
    ASSERT_EQ(1u, pages.size());
    EXPECT_TRUE(pages[0] == got);

    // Inside a line, such a run is printed whole; one the filter can hold becomes one space.
    struct Row {
        size_t spaces;
        size_t expected;
    };
    for (const Row row :
         {Row{Reflow::kHeldBlanks, 1}, Row{Reflow::kHeldBlanks + 1, Reflow::kHeldBlanks + 1},
          Row{10000, 10000}}) {
        SCOPED_TRACE(std::to_string(row.spaces) + " spaces");
        const std::string line = "a" + std::string(row.spaces, ' ') + "b\n";
        const std::u32string reflowed = ReflowedBytes(line);
        ASSERT_TRUE(reflowed.starts_with(U"a ") && reflowed.ends_with(U" b\r\n"));
        EXPECT_EQ(row.expected, reflowed.size() - 4) << "spaces between a and b";
        EXPECT_EQ(reflowed.size() - 3, reflowed.find_first_not_of(U' ', 1)) << "only spaces";
        const std::vector<std::u32string> read = PagesOf(EncodedInput(line), 333, true);
        ASSERT_EQ(1u, read.size());
        EXPECT_TRUE(read[0] == reflowed) << "in pieces as whole";
        EXPECT_EQ(line.size(), ReflowedInputCharacters(EncodedInput(line), reflowed.size()));
    }
}

TEST(ReflowTest, InputCharactersCountWhatTheReflowedCharactersStandFor) {
    // The join after "one" stands for two spaces and a CR LF; the lone CR before a list item,
    // kept as a CR LF, for one character.
    const std::string bytes = "one  \r\ntwo\n\n- x\r(b) end";
    const EncodedInput input(bytes);
    const std::u32string reflowed = Reflowed(DecodeInput(bytes).text);
    ASSERT_EQ(Shown(U"one two\r\n\r\n- x\r\n(b) end"), Shown(reflowed));
    struct Row {
        size_t count;     // characters of the reflowed text
        size_t expected;  // characters of the input
        const char* why;
    };
    const std::vector<Row> rows = {
        {0, 0, "nothing"},
        {3, 3, "before the join"},
        {4, 7, "through the join: the spaces and the line end"},
        {7, 10, "before the LF that decoding made CR LF"},
        {9, 11, "through it: one input character"},
        {11, 12, "through the blank line"},
        {14, 15, "before the lone CR"},
        {15, 15, "between the CR and LF it became"},
        {16, 16, "through it"},
        {23, 23, "the whole input"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(row.expected, ReflowedInputCharacters(input, row.count));
    }

    // A next line's start read again as its own line ("1." and a lone CR are no list mark): the
    // CR kept after it is counted where it lies in the input.
    const EncodedInput again(std::string("a\n1.\r\rb"));
    ASSERT_EQ(Shown(U"a 1.\r\n\r\nb"), Shown(Reflowed(DecodeInput("a\n1.\r\rb").text)));
    EXPECT_EQ(4u, ReflowedInputCharacters(again, 5)) << "between the first CR and its LF";
    EXPECT_EQ(5u, ReflowedInputCharacters(again, 6));
    EXPECT_EQ(5u, ReflowedInputCharacters(again, 7)) << "between the second CR and its LF";
    EXPECT_EQ(7u, ReflowedInputCharacters(again, 9));

    // A run of spaces inside a line made one stands for all of them.
    const std::string spaced = "a.  b   c\n";
    const EncodedInput collapsed(spaced);
    ASSERT_EQ(Shown(U"a. b c\r\n"), Shown(Reflowed(DecodeInput(spaced).text)));
    const std::vector<Row> spacedRows = {
        {2, 2, "before the two spaces"}, {3, 4, "through them"},
        {4, 5, "the word after them"},   {5, 8, "through the three spaces"},
        {6, 9, "the last word"},         {8, 10, "through the line end"},
    };
    for (const Row& row : spacedRows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(row.expected, ReflowedInputCharacters(collapsed, row.count));
    }
}

}  // namespace
}  // namespace impaginatore::cli
