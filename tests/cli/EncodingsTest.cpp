// The encodings of the tool's input beyond 8-bit text: byte order marks of UTF-8, UTF-16 and
// UTF-32, malformed units, encodings named for iconv, and overstrikes collapsed; decoded whole,
// and in pieces cut at every byte.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/core/Failure.h"
#include "cli/core/IconvDecoding.h"
#include "cli/core/PieceDecoding.h"
#include "cli/core/WholeDecoding.h"

namespace impaginatore::cli {
namespace {

using namespace std::string_literals;

// Readable code points for a failure message.
std::string Describe(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        char unit[12];
        std::snprintf(unit, sizeof unit, "%04X ", static_cast<unsigned>(c));
        out += unit;
    }
    return out;
}

// `text` (ASCII or Latin-1 characters, and U+1F600 as a pair) in UTF-16 or UTF-32 of either byte
// order, without a mark.
std::string Units(const std::u32string& text, size_t unitBytes, bool bigEndian) {
    std::string bytes;
    const auto put = [&](char32_t unit) {
        for (size_t k = 0; k < unitBytes; ++k) {
            // The first byte written is the high one in big-endian order and the low one
            // otherwise: U+00E8 in two bytes is 00 E8 or E8 00.
            const size_t shift = 8 * (bigEndian ? unitBytes - 1 - k : k);
            bytes.push_back(static_cast<char>((unit >> shift) & 0xFF));
        }
    };
    for (char32_t c : text) {
        // Only UTF-16 needs pairs; in four bytes the character is written as it is. U+1F600 less
        // 0x10000 is 0xF600, whose upper bits give 0xD83D and lower ten bits 0xDE00.
        if (unitBytes == 2 && c > 0xFFFF) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return bytes;
}

const std::string kUtf16LeMark = "\xFF\xFE";
const std::string kUtf16BeMark = "\xFE\xFF";
// The s suffix keeps the NUL bytes. As plain literals this mark would end after FF FE, and the
// big-endian one below would be empty.
const std::string kUtf32LeMark = "\xFF\xFE\0\0"s;
const std::string kUtf32BeMark = "\0\0\xFE\xFF"s;

// One input and what decoding it must give. `why` names the row in a failure's trace.
struct Row {
    const char* why;
    std::string bytes;
    std::u32string text;  // the engine's text
    Encoding encoding;
};

std::vector<Row> MarkedRows() {
    // The sample has a character beyond ASCII, one that needs a surrogate pair and a bare LF. The
    // expected text differs from it only in the CR added before that LF.
    const std::u32string sample = U"Caff\u00E8 \U0001F600\nok";
    const std::u32string printed = U"Caff\u00E8 \U0001F600\r\nok";
    // Some literals are split after a hex escape because a following letter such as A or C would
    // be read as another digit of it. In the row with two high surrogates the units are D83D,
    // D83D, DE00: the first has no partner and becomes U+FFFD, the second pairs with DE00 into
    // U+1F600. The good character after each fault shows that decoding resumes at the right unit.
    return {
        {"UTF-8 with a mark", "\xEF\xBB\xBF" "Caff\xC3\xA8 \xF0\x9F\x98\x80\nok", printed,
         Encoding::Utf8},
        {"UTF-8 with a mark, then a byte that is not UTF-8: that byte alone is Windows-1252",
         "\xEF\xBB\xBF\xC3\xA8 \x80 \xC3\xA8", U"\u00E8 \u20AC \u00E8", Encoding::Utf8},
        {"UTF-16LE, a surrogate pair", kUtf16LeMark + Units(sample, 2, false), printed,
         Encoding::Utf16Le},
        {"UTF-16BE", kUtf16BeMark + Units(sample, 2, true), printed, Encoding::Utf16Be},
        {"UTF-32LE, whose mark begins with UTF-16LE's", kUtf32LeMark + Units(sample, 4, false),
         printed, Encoding::Utf32Le},
        {"UTF-32BE", kUtf32BeMark + Units(sample, 4, true), printed, Encoding::Utf32Be},
        {"UTF-16LE, CR LF stays one line end", kUtf16LeMark + Units(U"a\r\nb\rc", 2, false),
         U"a\r\nb\rc", Encoding::Utf16Le},
        {"a UTF-32LE mark alone", kUtf32LeMark, U"", Encoding::Utf32Le},
        {"the UTF-16LE mark, then a character that is not U+0000", kUtf16LeMark + "A\0"s, U"A",
         Encoding::Utf16Le},
        {"UTF-16LE: a lone high surrogate, the unit after it kept",
         kUtf16LeMark + "\x3D\xD8" "A\0"s, U"\uFFFDA", Encoding::Utf16Le},
        {"UTF-16LE: two high surrogates, then a low one: one lone, one pair",
         kUtf16LeMark + "\x3D\xD8\x3D\xD8\x00\xDE" "!\0"s, U"\uFFFD\U0001F600!",
         Encoding::Utf16Le},
        {"UTF-16BE: a lone low surrogate", kUtf16BeMark + "\xDC\x00\0B"s, U"\uFFFDB",
         Encoding::Utf16Be},
        {"UTF-16BE: a high surrogate at the end", kUtf16BeMark + "\0A\xD8\x3D"s, U"A\uFFFD",
         Encoding::Utf16Be},
        {"UTF-16LE: an odd byte at the end", kUtf16LeMark + "A\0B"s, U"A\uFFFD",
         Encoding::Utf16Le},
        {"UTF-32LE: above U+10FFFF, a surrogate, then good units",
         kUtf32LeMark + "\0\0\x11\0"s + "\0\xD8\0\0"s + "Z\0\0\0"s, U"\uFFFD\uFFFDZ",
         Encoding::Utf32Le},
        {"UTF-32BE: three bytes left at the end", kUtf32BeMark + "\0\0\0Y\0\0\0"s, U"Y\uFFFD",
         Encoding::Utf32Be},
        {"a mark only at the start counts: U+FEFF later is a character",
         kUtf16LeMark + Units(U"a\uFEFFb", 2, false), U"a\uFEFFb", Encoding::Utf16Le},
        {"no mark: a lone FE is Windows-1252", "\xFE", U"\u00FE", Encoding::Windows1252},
        {"no mark: FF FE in the middle is Windows-1252", "a\xFF\xFE", U"a\u00FF\u00FE",
         Encoding::Windows1252},
    };
}

TEST(EncodingsTest, AByteOrderMarkDecidesTheEncodingAndIsDropped) {
    for (const Row& row : MarkedRows()) {
        SCOPED_TRACE(row.why);
        const InputText input = DecodeInput(row.bytes);
        EXPECT_EQ(row.encoding, input.encoding);
        EXPECT_EQ(Describe(row.text), Describe(input.text));
        // The scan must agree with DecodeInput without seeing the bytes together. FF FE begins two
        // marks, so a scan that settled after two bytes would take UTF-32LE for UTF-16LE. Each
        // view points at the loop's own variable and is valid only during that Add.
        EncodingScan scan;
        for (char byte : row.bytes)
            scan.Add(std::string_view(&byte, 1));  // the mark arrives a byte at a time
        EXPECT_EQ(row.encoding, scan.Result());
    }
}

// Decodes `bytes` with one cut at `cut`, then in pieces of `after` bytes.
InputText DecodeCut(const std::string& bytes, Encoding encoding, const std::string& name,
                    size_t cut, size_t after) {
    // Both calls add to the same text and list of positions. The encoding of the result is not
    // filled in, so callers compare only those two.
    InputText joined;
    PieceDecoder decoder(bytes, encoding, name);
    if (decoder.DecodeNext(cut, joined.text, &joined.addedCarriageReturns)) {
        // The work is done in the condition: false means that nothing is left. When the first
        // piece already took everything, the loop is not entered.
        while (decoder.DecodeNext(after, joined.text, &joined.addedCarriageReturns)) {
        }
    }
    // An EXPECT, because googletest's ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(decoder.Done());
    return joined;
}

// Holds no expected text: the reference is the same bytes decoded in one piece.
struct CutRow {
    const char* why;
    std::string bytes;
    std::string name;  // for iconv; empty: the encoding the bytes have
};

std::vector<CutRow> CutRows() {
    std::vector<CutRow> rows;
    for (const Row& row : MarkedRows())
        rows.push_back({row.why, row.bytes, ""});
    rows.push_back({"overstrikes in UTF-8, one across a line end",
                    "N\bNA\bAM\bME\bE\n_\bx\xC3\xA8\b\xC3\xA8 a\bb\n\b", ""});
    rows.push_back({"overstrikes in UTF-16BE", kUtf16BeMark + Units(U"B\bBo\bo\n_\b\u00E8", 2, true),
                    ""});
    // The first four bytes are two characters, so a cut after byte 1 or 3 falls inside one of
    // them.
    rows.push_back({"Shift_JIS, two bytes a character", "\x82\xA0\x82\xA2 ok\n", "SHIFT_JIS"});
    // ESC $ B switches to two-byte characters and ESC ( B back to ASCII. The bytes between are
    // printable ASCII too, so a decoder that forgot the state at a cut would return them as plain
    // characters.
    rows.push_back({"ISO-2022-JP, whose escapes change the state",
                    "a\x1B$B$\"$$\x1B(Bb\n", "ISO-2022-JP"});
    // E2 82 AC is a whole character, FF can never occur in UTF-8, and the last E2 82 lacks its
    // third byte. A cut before that missing byte must not be mistaken for the end of the input.
    rows.push_back({"UTF-8 through iconv, a bad byte and a sequence cut by the end",
                    "\xE2\x82\xAC\xFFz\xE2\x82", "UTF-8"});
    rows.push_back({"UTF-16LE through iconv, its mark dropped", "\xFF\xFE" "A\0\n\0"s,
                    "UTF-16LE"});
    return rows;
}

TEST(EncodingsTest, TextsOfTheCommandLineAreNeverUtf16Or32) {
    // A header, or a file's name for %f, starting with what would be a mark in a file.
    const Row rows[] = {
        {"FF FE: Windows-1252, not UTF-16LE", "\xFF\xFE" "A\0"s, U"\u00FF\u00FEA\0"s,
         Encoding::Windows1252},
        {"00 00 FE FF: Windows-1252, not UTF-32BE", "\0\0\xFE\xFF"s, U"\0\0\u00FE\u00FF"s,
         Encoding::Windows1252},
        {"a UTF-8 mark is dropped", "\xEF\xBB\xBFok", U"ok", Encoding::Utf8},
        {"overstrikes collapse", "N\bN e\xCC\x81", U"N e\u0301", Encoding::Utf8},
    };
    // The bytes FF FE 41 00 come back here as four characters, the last of them U+0000, where
    // DecodeInput reads them as a mark and the letter A. The last row also shows that e and a
    // combining acute stay two characters.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const InputText text = DecodeText(row.bytes);
        EXPECT_EQ(row.encoding, text.encoding);
        EXPECT_EQ(Describe(row.text), Describe(text.text));
    }
}

TEST(EncodingsTest, ACutAtAnyByteDecodesAsTheWhole) {
    // Every cut of each short sample: inside a mark, a unit, a surrogate pair, a multibyte or
    // escape sequence, an overstrike and a CR LF.
    for (const CutRow& row : CutRows()) {
        SCOPED_TRACE(row.why);
        // Rows without a name take the encoding found from their bytes; the others go to iconv
        // under their name.
        const Encoding encoding = row.name.empty() ? EncodingOf(row.bytes) : Encoding::Named;
        InputText whole;
        // One piece as long as the input gives the reference for all the cuts below.
        PieceDecoder(row.bytes, encoding, row.name)
            .DecodeNext(row.bytes.size(), whole.text, &whole.addedCarriageReturns);
        // DecodeInput takes no encoding name, so only unnamed rows can be held against it. This
        // ties the reference to a second way of decoding; without it, pieces and whole could agree
        // on a wrong text.
        if (row.name.empty()) {
            EXPECT_EQ(Describe(DecodeInput(row.bytes).text), Describe(whole.text));
        }
        // The last cut is the full length, where the first piece takes everything.
        for (size_t cut = 1; cut <= row.bytes.size(); ++cut) {
            // Pieces of one byte split every longer sequence, and pieces of three drift against
            // units of two and four bytes, so later boundaries fall at changing places within
            // them.
            for (size_t after : {size_t{1}, size_t{2}, size_t{3}, row.bytes.size()}) {
                SCOPED_TRACE("cut at " + std::to_string(cut) + ", then pieces of " +
                             std::to_string(after));
                const InputText joined = DecodeCut(row.bytes, encoding, row.name, cut, after);
                EXPECT_EQ(Describe(whole.text), Describe(joined.text));
                // The positions count from the start of the whole text. A decoder that began again
                // from 0 at each piece would fail here even with the right text.
                EXPECT_EQ(whole.addedCarriageReturns, joined.addedCarriageReturns);
            }
        }
    }
}

TEST(EncodingsTest, OverstrikesPrintTheirCharacterOnce) {
    struct OverstrikeRow {
        const char* why;
        std::string bytes;
        std::u32string text;
    };
    // Equal characters around a backspace become one, and an underscore gives way to the other
    // character. Collapsing goes on from the result: in "_\bX\bX" the underscore and X give X,
    // which the next X strikes again. In "B\bB\bc" the first pair gives B, but B and c differ, so
    // the second backspace stays. Line ends and tabs are exempt, and each LF in such a row still
    // gets its CR.
    const std::vector<OverstrikeRow> rows = {
        {"bold, as man writes it", "N\bNA\bAM\bME\bE", U"NAME"},
        {"underline, underscore first", "_\bl_\bs", U"ls"},
        {"underline, underscore last", "l\b_s\b_", U"ls"},
        {"struck three times", "X\bX\bX", U"X"},
        {"bold and underlined", "_\bX\bX", U"X"},
        {"an underscore struck over an underscore", "_\b_", U"_"},
        {"a bold space", "a \b b", U"a b"},
        {"a bold UTF-8 letter and hyphen", "\xC3\xA8\b\xC3\xA8\xE2\x80\x90\b\xE2\x80\x90",
         U"\u00E8\u2010"},
        {"a bold Windows-1252 letter", "\xE9\b\xE9 \x80", U"\u00E9 \u20AC"},
        {"two different letters: no overstrike, the backspace kept", "a\bb", U"a\bb"},
        {"a backspace first", "\bx", U"\bx"},
        {"a backspace last", "x\b", U"x\b"},
        {"two backspaces", "x\b\bx", U"x\b\bx"},
        {"a line end is not struck over", "\n\b\n", U"\r\n\b\r\n"},
        {"a tab is not struck over", "\t\b\t", U"\t\b\t"},
        {"an overstrike, then a lone backspace", "B\bB\bc", U"B\bc"},
        {"overstrikes inside a long ASCII run",
         "plain words then B\bBO\bOL\bLD\bD and more plain words",
         U"plain words then BOLD and more plain words"},
    };
    for (const OverstrikeRow& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(Describe(row.text), Describe(DecodeInput(row.bytes).text));
    }
}

TEST(EncodingsTest, CountsOfCharactersFollowCollapsedOverstrikesAndUnits) {
    // "B\bBo\bo" is two characters of the input; the CR added before the LF is none.
    const std::string manual = "B\bBo\bo\nx\b_";
    const InputText whole = DecodeInput(manual);
    EXPECT_EQ(Describe(U"Bo\r\nx"), Describe(whole.text));
    // The position is an index into the decoded text: B is 0, o is 1 and the added CR is 2.
    EXPECT_EQ(std::vector<size_t>{2}, whole.addedCarriageReturns);
    const EncodedInput input(manual);
    // The four are B, o, the LF and x; neither struck-over characters nor backspaces count.
    EXPECT_EQ(4U, input.Characters());
    EXPECT_EQ(2U, InputCharacters(input, 2));
    // The first five characters of the decoded text are B, o, CR, LF and x; without the added CR
    // they stand for four of the input. At 2, above, the CR is not yet reached.
    EXPECT_EQ(4U, InputCharacters(input, 5));

    // Eight bytes follow the mark: four for the pair, two for the letter and two for the LF.
    // Neither the mark nor the CR added in decoding is counted.
    const EncodedInput utf16(kUtf16LeMark + Units(U"\U0001F600\u00E8\n", 2, false));
    EXPECT_EQ(3U, utf16.Characters()) << "a surrogate pair is one character";
}

TEST(EncodingsTest, NamedEncodingsAreDecodedByIconv) {
    struct NamedRow {
        const char* why;
        std::string name;
        std::string bytes;
        std::u32string text;
    };
    // The first two rows share the bytes A4 and A6, so only the name can explain their different
    // texts. A sequence cut by the end gives a single U+FFFD, not one for each of its bytes.
    const std::vector<NamedRow> rows = {
        {"Latin-9: euro, S and Z with caron, oe", "ISO-8859-15", "\xA4 \xA6 \xB4 \xBD \xE8\n",
         U"\u20AC \u0160 \u017D \u0153 \u00E8\r\n"},
        {"the same bytes in Latin-1", "ISO-8859-1", "\xA4 \xA6", U"\u00A4 \u00A6"},
        {"a name in any case", "iso-8859-15", "\xA4", U"\u20AC"},
        {"UTF-8 through iconv: a bad byte is U+FFFD, the next character kept", "UTF-8",
         "a\xFF" "b", U"a\uFFFDb"},
        {"UTF-8 through iconv: a sequence cut by the end", "UTF-8", "ok\xE2\x82", U"ok\uFFFD"},
        {"UTF-8 through iconv does not fall back to Windows-1252", "UTF-8", "caf\xE9",
         U"caf\uFFFD"},
        {"UTF-16LE named: its mark dropped", "UTF-16LE", "\xFF\xFE" "A\0"s, U"A"},
        {"UTF-16 named: byte order from the mark", "UTF-16", "\xFE\xFF\0A"s, U"A"},
        {"named over a mark of another encoding: the name is obeyed", "ISO-8859-15",
         "\xFF\xFE" "A", U"\u00FF\u00FEA"},
        {"overstrikes in a named encoding", "ISO-8859-15", "\xA4\b\xA4", U"\u20AC"},
    };
    for (const NamedRow& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_TRUE(IconvKnows(row.name));
        const EncodedInput input(row.bytes, row.name);
        // Holds for the rows that begin with a mark too: a given name is not replaced by what the
        // bytes suggest.
        EXPECT_EQ(Encoding::Named, input.TextEncoding());
        InputText decoded;
        PieceDecoder decoder(input);
        // The piece size is larger than any row, so these rows test the decoding and not the cuts.
        while (decoder.DecodeNext(65536, decoded.text, &decoded.addedCarriageReturns)) {
        }
        EXPECT_EQ(Describe(row.text), Describe(decoded.text));
    }
}

TEST(EncodingsTest, AnEncodingIconvDoesNotKnowFailsNamingIt) {
    EXPECT_FALSE(IconvKnows("XYZ-9"));
    EXPECT_FALSE(IconvKnows(""));
    // Stays in place if nothing is thrown, so the comparison at the end then fails with a readable
    // text.
    std::string message = "(no failure)";
    try {
        // Building the decoder must already fail, before a piece is asked for.
        PieceDecoder decoder("text", Encoding::Named, "XYZ-9");
    } catch (const Failure& failure) {
        message = failure.what();
    }
    // The message names the command-line option and repeats the encoding as it was given.
    EXPECT_EQ("--encoding: 'XYZ-9' is not an encoding iconv knows (see iconv -l)", message);
}

}  // namespace
}  // namespace impaginatore::cli
