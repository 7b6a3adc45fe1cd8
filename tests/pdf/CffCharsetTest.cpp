// The CFF reader that tells how a PDF addresses a CFF program's glyphs: by glyph id, or by CID
// through the program's charset. Small programs made here with each kind of charset, the CJK
// face the printers meet, and damaged copies of it, which it must refuse without reading past
// their end.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFont>
#include <QRawFont>
#include <string>
#include <vector>

#include "pdf/CffCharset.h"

namespace impaginatore::testing {
namespace {

using host::pdf::CffGlyphKeys;
using host::pdf::ReadCffGlyphKeys;

void Put16(std::string& out, unsigned value) {
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value & 0xFF);
}

// An INDEX of one-byte offsets.
std::string Index(const std::vector<std::string>& objects) {
    std::string out;
    Put16(out, static_cast<unsigned>(objects.size()));
    if (objects.empty())
        return out;
    out += '\x01';
    unsigned offset = 1;
    out += static_cast<char>(offset);
    for (const std::string& object : objects) {
        offset += static_cast<unsigned>(object.size());
        out += static_cast<char>(offset);
    }
    for (const std::string& object : objects)
        out += object;
    return out;
}

// A DICT operand as a 16-bit integer (operator 28).
std::string Operand(int value) {
    std::string out = "\x1C";
    Put16(out, static_cast<unsigned>(value) & 0xFFFF);
    return out;
}

// A program of `glyphs` empty charstrings whose Top DICT says CID-keyed (with `cidKeyed`) and
// points at `charset`, laid out header, Name INDEX, Top DICT INDEX, String INDEX, Global Subr
// INDEX, charset, CharStrings.
std::string Program(bool cidKeyed, int glyphs, const std::string& charset) {
    const std::string header("\x01\x00\x04\x01", 4);
    const std::string names = Index({"Test"});
    const std::string strings = Index({});
    const std::string subrs = Index({});
    std::string charStrings = Index(std::vector<std::string>(static_cast<size_t>(glyphs), "\x0E"));
    // The Top DICT's own size does not depend on the offsets it holds (three-byte operands).
    const auto top = [&](int charsetAt, int charStringsAt) {
        std::string dict;
        if (cidKeyed)
            dict += Operand(391) + Operand(392) + Operand(0) + std::string("\x0C\x1E", 2);
        dict += Operand(charsetAt) + "\x0F" + Operand(charStringsAt) + "\x11";
        return Index({dict});
    };
    const size_t before =
        header.size() + names.size() + top(0, 0).size() + strings.size() + subrs.size();
    const int charsetAt = static_cast<int>(before);
    const int charStringsAt = static_cast<int>(before + charset.size());
    return header + names + top(charsetAt, charStringsAt) + strings + subrs + charset + charStrings;
}

TEST(CffCharset, GlyphsAreKnownByIdOrByTheirCharsetsCids) {
    std::string format0(1, '\0');
    for (unsigned cid : {7u, 300u, 5u})
        Put16(format0, cid);
    std::string format1 = "\x01";
    Put16(format1, 100);
    format1 += '\x01';  // CIDs 100 and 101
    Put16(format1, 40);
    format1 += '\x00';  // CID 40
    std::string format2 = "\x02";
    Put16(format2, 1000);
    Put16(format2, 2);  // CIDs 1000 to 1002
    struct Row {
        const char* why;
        std::string program;
        CffGlyphKeys::Kind kind;
        std::vector<uint16_t> cids;
    };
    const std::vector<Row> rows = {
        {"not CID-keyed: glyph ids", Program(false, 4, ""), CffGlyphKeys::Kind::kGlyphIds, {}},
        {"a charset of CIDs one by one",
         Program(true, 4, format0),
         CffGlyphKeys::Kind::kCids,
         {0, 7, 300, 5}},
        {"a charset of ranges with one-byte counts",
         Program(true, 4, format1),
         CffGlyphKeys::Kind::kCids,
         {0, 100, 101, 40}},
        {"a charset of ranges with two-byte counts",
         Program(true, 4, format2),
         CffGlyphKeys::Kind::kCids,
         {0, 1000, 1001, 1002}},
        {"an unknown charset format",
         Program(true, 4, "\x05" + format0.substr(1)),
         CffGlyphKeys::Kind::kDamaged,
         {}},
        {"not a program", std::string("\x01\x00\x04", 3), CffGlyphKeys::Kind::kDamaged, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const CffGlyphKeys keys =
            ReadCffGlyphKeys(QByteArray(row.program.data(), qsizetype(row.program.size())));
        EXPECT_EQ(row.kind, keys.kind);
        EXPECT_EQ(row.cids, keys.cids);
    }
}

// The CJK face is CID-keyed, with a CID for each of its 65,535 glyphs; a prefix of its program
// is refused, whichever structure it cuts.
TEST(CffCharset, TheCjkFaceAndPrefixesOfIt) {
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    const QRawFont face = QRawFont::fromFont(font);
    const QByteArray cff = face.fontTable("CFF ");
    ASSERT_FALSE(cff.isEmpty()) << "Noto Sans CJK JP (fonts-noto-cjk) has a CFF table";
    const CffGlyphKeys keys = ReadCffGlyphKeys(cff);
    ASSERT_EQ(CffGlyphKeys::Kind::kCids, keys.kind);
    EXPECT_GT(keys.cids.size(), 60000u);
    for (qsizetype length : {0, 1, 3, 4, 20, 100, 1000, 100000})
        EXPECT_EQ(CffGlyphKeys::Kind::kDamaged, ReadCffGlyphKeys(cff.left(length)).kind);
}

}  // namespace
}  // namespace impaginatore::testing
