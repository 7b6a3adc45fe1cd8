// Fuzz target: reading text. Arbitrary bytes go through the tool's input decoding and through
// the reader of the window's sample file. Checks:
// - valid UTF-8 comes back unchanged: the characters are the input's (a leading byte order mark
//   dropped), with a CR added before each LF that does not follow one, and nowhere else;
// - any other input is read as Windows-1252: one character per byte, in order, each the byte's
//   character in that code page, so nothing is dropped;
// - an input with a UTF-16 or UTF-32 byte order mark is read in that encoding, each unit that is
//   not a character (or not one of a surrogate pair) U+FFFD; after a UTF-8 mark, a byte that is
//   not UTF-8 is its Windows-1252 character;
// - in all of these, overstrikes ("X\bX", "_\bX", "X\b_" and runs of them) are one character,
//   as a plain collapse over the whole text gives them;
// - in an encoding named for iconv, picked from a short list by the first byte, the pieces of
//   any size join to the whole decode;
// - the position map of added CRs gives back the input's character counts;
// - decoded a piece at a time, with pieces of a size the input chooses, the pieces join to
//   exactly the whole decode, added CRs included, and the counts of input characters agree;
// - the encoding decided over the bytes given in pieces of that size is the whole input's, with
//   the same count of characters;
// - the page reader, on pieces of that size, gives SplitPages' pages of the whole text, each
//   view whole paragraphs; and with views of at most so many characters, the same pages, no
//   view longer than that but to keep a CR with its LF;
// - reflowed (--reflow), the same reader gives SplitPages' pages of the whole text reflowed at
//   once; the reflow keeps every character but spaces, tabs, CRs and LFs, in order; and its
//   whole text stands for every character of the input; its edits, the same whether the text
//   comes whole or in pieces of that size, each replace blanks and line ends with one space or
//   a CR LF and, with the text copied between them, rebuild the reflowed text; and no run of two
//   or more spaces is left between two characters of a line (but next to a form feed, or one
//   too long for the filter to hold);
// - the sample-file reader gives the same characters (without the line-end changes), with one
//   trailing CR LF removed;
// - the shared UTF-8 decoder and validity check, which skip over ASCII eight bytes at a time,
//   agree with a plain decoder that looks at one byte after another: same verdict, and the same
//   characters handed over before a fault.
// Anything else, and any sanitizer report, is a finding.

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/core/Layout.h"
#include "cli/core/PageReader.h"
#include "cli/core/PieceDecoding.h"
#include "cli/core/Reflow.h"
#include "cli/core/WholeDecoding.h"
#include "decoding/SystemCodePage.h"
#include "demo/SampleText.h"

namespace {

using impaginatore::cli::DecodeInput;
using impaginatore::cli::EncodedInput;
using impaginatore::cli::Encoding;
using impaginatore::cli::InputText;

[[noreturn]] void Finding(const char* what, std::string_view bytes) {
    std::fprintf(stderr, "FINDING: %s (input of %zu bytes)\n", what, bytes.size());
    std::abort();
}

// UTF-8 decoded one byte after another, as plainly as it can be written: the characters of the
// well-formed prefix of `bytes`, and whether that prefix is all of them.
bool PlainUtf8(std::string_view bytes, std::u32string& text) {
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        size_t length = 0;
        char32_t c = 0;
        char32_t lowest = 0;
        if (lead < 0x80)
            length = 1, c = lead;
        else if (lead >= 0xC0 && lead < 0xE0)
            length = 2, c = lead & 0x1F, lowest = 0x80;
        else if (lead >= 0xE0 && lead < 0xF0)
            length = 3, c = lead & 0x0F, lowest = 0x800;
        else if (lead >= 0xF0 && lead < 0xF8)
            length = 4, c = lead & 0x07, lowest = 0x10000;
        else
            return false;
        if (i + length > bytes.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if (next < 0x80 || next >= 0xC0)
                return false;
            c = (c << 6) | (next & 0x3F);
        }
        if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        text.push_back(c);
        i += length;
    }
    return true;
}

// The characters of `bytes` as the system's 8-bit text, with nothing else done to them.
std::u32string Plain(std::string_view bytes, bool& utf8) {
    std::u32string text;
    utf8 = PlainUtf8(bytes, text);
    if (!utf8) {
        text.clear();
        for (char byte : bytes)
            text.push_back(impaginatore::Windows1252(static_cast<unsigned char>(byte)));
    }
    return text;
}

bool Printable(char32_t c) {
    return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0);
}

// Overstrikes collapsed over the whole text at once, looking ahead instead of holding back.
std::u32string Collapsed(const std::u32string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        char32_t c = text[i];
        size_t last = i;  // the last character struck over c
        while (Printable(c) && last + 2 < text.size() && text[last + 1] == U'\b' &&
               Printable(text[last + 2]) &&
               (text[last + 2] == c || text[last + 2] == U'_' || c == U'_')) {
            if (c == U'_')
                c = text[last + 2];
            last += 2;
        }
        out.push_back(c);
        i = last + 1;
    }
    return out;
}

// UTF-16 or UTF-32 units after a mark of `markBytes`, decoded plainly.
std::u32string PlainUnits(std::string_view bytes, size_t unitBytes, bool bigEndian) {
    std::u32string text;
    std::vector<char32_t> units;
    size_t i = 0;
    for (; i + unitBytes <= bytes.size(); i += unitBytes) {
        char32_t unit = 0;
        for (size_t k = 0; k < unitBytes; ++k) {
            const auto byte =
                static_cast<unsigned char>(bytes[i + (bigEndian ? k : unitBytes - 1 - k)]);
            unit = (unit << 8) | byte;
        }
        units.push_back(unit);
    }
    for (size_t u = 0; u < units.size(); ++u) {
        const char32_t unit = units[u];
        const bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
        if (unitBytes == 4) {
            text.push_back(unit > 0x10FFFF || surrogate ? U'\uFFFD' : unit);
        } else if (unit >= 0xD800 && unit <= 0xDBFF && u + 1 < units.size() &&
                   units[u + 1] >= 0xDC00 && units[u + 1] <= 0xDFFF) {
            text.push_back(0x10000 + ((unit - 0xD800) << 10) + (units[u + 1] - 0xDC00));
            ++u;
        } else {
            text.push_back(surrogate ? U'\uFFFD' : unit);
        }
    }
    if (i < bytes.size())
        text.push_back(U'\uFFFD');  // a unit cut short by the end
    return text;
}

// The tool's characters of `bytes` (before line ends are made CR LF), and their encoding.
std::u32string ToolCharacters(std::string_view bytes, Encoding& encoding) {
    using namespace std::string_view_literals;
    std::u32string text;
    if (bytes.starts_with("\xFF\xFE\0\0"sv)) {
        encoding = Encoding::Utf32Le, text = PlainUnits(bytes, 4, false);
    } else if (bytes.starts_with("\0\0\xFE\xFF"sv)) {
        encoding = Encoding::Utf32Be, text = PlainUnits(bytes, 4, true);
    } else if (bytes.starts_with("\xFF\xFE"sv)) {
        encoding = Encoding::Utf16Le, text = PlainUnits(bytes, 2, false);
    } else if (bytes.starts_with("\xFE\xFF"sv)) {
        encoding = Encoding::Utf16Be, text = PlainUnits(bytes, 2, true);
    } else if (bytes.starts_with("\xEF\xBB\xBF"sv)) {
        encoding = Encoding::Utf8;
        // A sequence at a time, a byte that begins none as Windows-1252.
        for (size_t i = 0; i < bytes.size();) {
            size_t length = 1;
            std::u32string one;
            while (length <= 4 && i + length <= bytes.size() &&
                   !(PlainUtf8(bytes.substr(i, length), one) && one.size() == 1)) {
                one.clear();
                ++length;
            }
            if (length <= 4 && i + length <= bytes.size()) {
                text += one;
                i += length;
            } else {
                text.push_back(impaginatore::Windows1252(static_cast<unsigned char>(bytes[i])));
                ++i;
            }
        }
    } else {
        bool utf8 = false;
        text = Plain(bytes, utf8);
        encoding = utf8 ? Encoding::Utf8 : Encoding::Windows1252;
    }
    text = Collapsed(text);
    if (!text.empty() && text.front() == U'\uFEFF')
        text.erase(0, 1);
    return text;
}

void CheckSharedDecoder(std::string_view bytes) {
    std::u32string plain;
    const bool plainUtf8 = PlainUtf8(bytes, plain);
    std::u32string shared;
    const bool sharedUtf8 =
        impaginatore::DecodeUtf8(bytes, [&shared](char32_t c) { shared.push_back(c); });
    if (sharedUtf8 != plainUtf8 || impaginatore::IsUtf8(bytes) != plainUtf8)
        Finding("the shared UTF-8 decoder judges the bytes otherwise", bytes);
    if (shared != plain)
        Finding("the shared UTF-8 decoder hands over other characters", bytes);
}

void CheckToolInput(std::string_view bytes) {
    Encoding encoding = Encoding::Utf8;
    const std::u32string expected = ToolCharacters(bytes, encoding);
    const auto input = DecodeInput(bytes);
    if (input.encoding != encoding)
        Finding("the encoding is not the one the bytes have", bytes);

    // Take the added CRs out again: what is left must be exactly the input's characters.
    std::u32string back;
    size_t next = 0;
    for (size_t i = 0; i < input.text.size(); ++i) {
        if (next < input.addedCarriageReturns.size() && input.addedCarriageReturns[next] == i) {
            if (input.text[i] != U'\r' || i + 1 >= input.text.size() || input.text[i + 1] != U'\n')
                Finding("an added CR does not stand before an LF", bytes);
            ++next;
            continue;
        }
        back.push_back(input.text[i]);
    }
    if (next != input.addedCarriageReturns.size())
        Finding("an added CR lies outside the text", bytes);
    if (back != expected)
        Finding("the characters are not the input's", bytes);
    for (size_t i = 0; i < input.text.size(); ++i) {
        if (input.text[i] == U'\n' && (i == 0 || input.text[i - 1] != U'\r'))
            Finding("an LF is not part of a CR LF", bytes);
    }
    if (input.InputCharacters(input.text.size()) != expected.size())
        Finding("the position map does not give back the input's length", bytes);
}

// The same text decoded in pieces of `pieceBytes`, and read as pages in views of at least
// `atLeast` characters.
// The characters of `text` but spaces, tabs, CRs and LFs: what a reader sees of it.
std::u32string Visible(std::u32string_view text) {
    std::u32string visible;
    for (const char32_t c : text) {
        if (c != U' ' && c != U'\t' && c != U'\r' && c != U'\n')
            visible += c;
    }
    return visible;
}

// The reflow of `text` given to it in pieces of `pieceChars` characters, its edits in `edits`.
std::u32string ReflowedInPieces(std::u32string_view text, size_t pieceChars,
                                std::vector<impaginatore::cli::Reflow::Edit>& edits) {
    impaginatore::cli::Reflow reflow(&edits);
    std::u32string made;
    for (size_t at = 0; at < text.size(); at += pieceChars)
        reflow.Add(text.substr(at, pieceChars), made);
    reflow.Finish(made);
    return made;
}

void CheckReflowEdits(std::string_view bytes, std::u32string_view source,
                      std::u32string_view reflowed, size_t pieceBytes) {
    using Edit = impaginatore::cli::Reflow::Edit;
    std::vector<Edit> edits, pieceEdits;
    if (ReflowedInPieces(source, source.size() + 1, edits) != reflowed)
        Finding("the filter given the text whole is not the whole reflow", bytes);
    if (ReflowedInPieces(source, pieceBytes, pieceEdits) != reflowed || pieceEdits != edits)
        Finding("the filter given the text in pieces differs from the whole text's", bytes);
    std::u32string rebuilt;
    size_t from = 0;
    for (const Edit& edit : edits) {
        if (edit.sourceAt < from || edit.sourceAt + edit.sourceLength > source.size() ||
            edit.madeAt != rebuilt.size() + (edit.sourceAt - from) ||
            edit.madeAt + edit.madeLength > reflowed.size())
            Finding("a reflow edit lies out of order or outside the text", bytes);
        rebuilt += source.substr(from, edit.sourceAt - from);
        const std::u32string_view replaced = source.substr(edit.sourceAt, edit.sourceLength);
        const std::u32string_view replacing = reflowed.substr(edit.madeAt, edit.madeLength);
        if (replaced.find_first_not_of(U" \t\r\n") != std::u32string_view::npos ||
            (replacing != U" " && replacing != U"\r\n"))
            Finding("a reflow edit replaces more than blanks and line ends", bytes);
        rebuilt += replacing;
        from = edit.sourceAt + edit.sourceLength;
    }
    rebuilt += source.substr(from);
    if (rebuilt != reflowed)
        Finding("the reflow edits do not rebuild the reflowed text", bytes);
}

// Whether `c` ends a line's text for the runs of spaces the reflow makes one.
bool EndsLineText(char32_t c) {
    return c == U'\r' || c == U'\n' || c == U'\f';
}

void CheckReflowedSpaces(std::string_view bytes, std::u32string_view reflowed) {
    for (size_t i = 0; i < reflowed.size();) {
        if (reflowed[i] != U' ' && reflowed[i] != U'\t') {
            ++i;
            continue;
        }
        const size_t end = reflowed.find_first_not_of(U" \t", i);
        const std::u32string_view run = reflowed.substr(i, end - i);
        if (i > 0 && !EndsLineText(reflowed[i - 1]) && end != std::u32string_view::npos &&
            !EndsLineText(reflowed[end]) && run.size() > 1 &&
            run.size() <= impaginatore::cli::Reflow::kHeldBlanks &&
            run.find(U'\t') == std::u32string_view::npos)
            Finding("the reflow leaves a run of spaces inside a line", bytes);
        if (end == std::u32string_view::npos)
            break;
        i = end;
    }
}

void CheckReflow(std::string_view bytes, const InputText& whole, const EncodedInput& input,
                 size_t pieceBytes) {
    const std::u32string reflowed = impaginatore::cli::Reflowed(whole.text);
    if (Visible(reflowed) != Visible(whole.text))
        Finding("the reflow loses or adds a visible character", bytes);
    CheckReflowEdits(bytes, whole.text, reflowed, pieceBytes);
    CheckReflowedSpaces(bytes, reflowed);
    if (impaginatore::cli::ReflowedInputCharacters(input, reflowed.size()) !=
        whole.InputCharacters(whole.text.size()))
        Finding("the reflowed text does not stand for the whole input", bytes);
    const auto expected = impaginatore::cli::SplitPages(reflowed);
    impaginatore::cli::PageReader reader(input, pieceBytes, true);
    size_t page = 0;
    while (reader.NextPage()) {
        if (page >= expected.size())
            Finding("the reflowing reader gives more pages than the whole reflow", bytes);
        std::u32string text;
        while (!reader.AtPageEnd()) {
            const std::u32string_view view = reader.Ahead(0);
            if (view.empty())
                Finding("an empty reflowed view before the page's end", bytes);
            text += view;
            reader.Skip(view.size());
        }
        if (text != expected[page])
            Finding("a page reflowed in pieces is not the whole reflow's page", bytes);
        ++page;
    }
    if (page != expected.size())
        Finding("the reflowing reader gives fewer pages than the whole reflow", bytes);
}

void CheckPieces(std::string_view bytes, size_t pieceBytes, size_t atLeast) {
    const InputText whole = DecodeInput(bytes);
    InputText joined;
    impaginatore::cli::PieceDecoder decoder(bytes, impaginatore::cli::EncodingOf(bytes));
    while (decoder.DecodeNext(pieceBytes, joined.text, &joined.addedCarriageReturns)) {
    }
    if (joined.text != whole.text || joined.addedCarriageReturns != whole.addedCarriageReturns)
        Finding("the pieces do not join to the whole decode", bytes);

    impaginatore::cli::EncodingScan scan;
    for (size_t at = 0; at < bytes.size(); at += pieceBytes)
        scan.Add(bytes.substr(at, pieceBytes));
    if (scan.Result() != whole.encoding)
        Finding("the encoding of the pieces is not the whole input's", bytes);
    // The scan counts 8-bit text, before overstrikes: that of a file without a mark or with
    // UTF-8's and without backspaces.
    const bool eightBit =
        whole.encoding == Encoding::Utf8 || whole.encoding == Encoding::Windows1252;
    if (eightBit && bytes.find('\b') == std::string_view::npos &&
        !(whole.encoding == Encoding::Utf8 && !impaginatore::IsUtf8(bytes)) &&
        scan.Characters() != whole.InputCharacters(whole.text.size()))
        Finding("the pieces count other characters than the whole decode", bytes);

    const EncodedInput input{std::string(bytes)};
    if (input.Characters() != whole.InputCharacters(whole.text.size()))
        Finding("the stored input counts other characters", bytes);
    const size_t count = pieceBytes % (whole.text.size() + 1);
    if (impaginatore::cli::InputCharacters(input, count) != whole.InputCharacters(count))
        Finding("the input characters of a count differ from the whole decode's", bytes);

    const auto expected = impaginatore::cli::SplitPages(whole.text);
    impaginatore::cli::PageReader reader(input, pieceBytes);
    size_t page = 0;
    while (reader.NextPage()) {
        if (page >= expected.size())
            Finding("the reader gives more pages than SplitPages", bytes);
        std::u32string text;
        while (!reader.AtPageEnd()) {
            const std::u32string_view view = reader.Ahead(atLeast);
            const size_t crLf = view.find(U"\r\n", atLeast);
            if (view.empty())
                Finding("an empty view before the page's end", bytes);
            if (!reader.EndsAfter(view.size()) && crLf + 2 != view.size())
                Finding("a view does not end after its first CR LF past the bound", bytes);
            if (crLf != std::u32string_view::npos && crLf + 2 < view.size())
                Finding("a view runs past its first CR LF past the bound", bytes);
            text += view;
            reader.Skip(view.size());
        }
        if (text != expected[page])
            Finding("a page read ahead is not SplitPages' page", bytes);
        ++page;
    }
    if (page != expected.size())
        Finding("the reader gives fewer pages than SplitPages", bytes);

    // Views of at most `atMost` characters, as a long paragraph is read.
    const size_t atMost = 1 + atLeast % 17;
    impaginatore::cli::PageReader bounded(input, pieceBytes);
    page = 0;
    while (bounded.NextPage()) {
        if (page >= expected.size())
            Finding("bounded views give more pages than SplitPages", bytes);
        std::u32string text;
        while (!bounded.AtPageEnd()) {
            const std::u32string_view view = bounded.Ahead(atLeast, atMost);
            if (view.empty())
                Finding("an empty bounded view before the page's end", bytes);
            if (view.size() > atMost && (view.size() > atMost + 1 || !view.ends_with(U"\r\n")))
                Finding("a view runs past its bound", bytes);
            if (!text.empty() && text.back() == U'\r' && view.front() == U'\n')
                Finding("a view ends between a CR and its LF", bytes);
            text += view;
            bounded.Skip(view.size());
        }
        if (text != expected[page])
            Finding("a page read in bounded views is not SplitPages' page", bytes);
        ++page;
    }
    if (page != expected.size())
        Finding("bounded views give fewer pages than SplitPages", bytes);

    CheckReflow(bytes, whole, input, pieceBytes);
}

// Decoded by iconv in an encoding from a short list, as --encoding names it: the pieces join to
// the whole decode, whatever iconv makes of the bytes.
void CheckNamed(std::string_view bytes, unsigned char choice) {
    static const std::string kNames[] = {"UTF-8",       "ISO-8859-15", "SHIFT_JIS",
                                         "ISO-2022-JP", "UTF-16",      "GB18030"};
    const std::string& name = kNames[choice % std::size(kNames)];
    const size_t pieceBytes = 1 + choice / std::size(kNames) % 7;
    InputText whole;
    impaginatore::cli::PieceDecoder(bytes, Encoding::Named, name)
        .DecodeNext(bytes.size(), whole.text, &whole.addedCarriageReturns);
    InputText joined;
    impaginatore::cli::PieceDecoder decoder(bytes, Encoding::Named, name);
    while (decoder.DecodeNext(pieceBytes, joined.text, &joined.addedCarriageReturns)) {
    }
    if (joined.text != whole.text || joined.addedCarriageReturns != whole.addedCarriageReturns)
        Finding("a named encoding's pieces do not join to its whole decode", bytes);
    const EncodedInput input{std::string(bytes), name};
    if (input.Characters() != whole.InputCharacters(whole.text.size()))
        Finding("a named encoding's input counts other characters", bytes);
}

void CheckSampleFile(std::string_view bytes) {
    static const std::string path = [] {
        char name[] = "/tmp/impaginatore-fuzz-sample-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            std::abort();
        close(fd);
        return std::string(name);
    }();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        std::abort();
    std::fclose(file);

    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::string_view body = bytes;
    if (body.starts_with(kByteOrderMark))
        body.remove_prefix(kByteOrderMark.size());
    bool utf8 = false;
    std::u32string expected = Plain(body, utf8);
    if (expected.ends_with(U"\r\n"))
        expected.resize(expected.size() - 2);
    if (impaginatore::demo::ReadTextFile(path) != expected)
        Finding("the sample file does not read back as its characters", bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckSharedDecoder(bytes);
    CheckToolInput(bytes);
    CheckSampleFile(bytes);
    if (!bytes.empty()) {
        // The first byte chooses the sizes of the pieces and views for the rest.
        const auto choice = static_cast<unsigned char>(bytes.front());
        CheckPieces(bytes.substr(1), 1 + choice % 8, choice / 8);
        CheckNamed(bytes.substr(1), choice);
    }
    return 0;
}
