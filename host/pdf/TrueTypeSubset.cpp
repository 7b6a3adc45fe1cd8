/*
 * Cuts a TrueType font down to the glyphs in use and puts the remaining tables together as a new
 * font file. SubsetTrueType reads the tables from the QRawFont, follows composite glyphs to their
 * components, rebuilds glyf and loca, and passes everything to AssembleTrueType. That function
 * writes the directory, the padded tables and the file checksum, and relies on the checksum field
 * in head being zero until then. Numbers are big-endian throughout, read and written by the small
 * helpers.
 */
#include "host/pdf/TrueTypeSubset.h"

#include <algorithm>
#include <array>

namespace impaginatore::host::pdf {

namespace {
// Flags of a composite glyph's component.
constexpr uint16_t kArgsAreWords = 0x0001;
constexpr uint16_t kHaveScale = 0x0008;
constexpr uint16_t kMoreComponents = 0x0020;
constexpr uint16_t kHaveXYScale = 0x0040;
constexpr uint16_t kHaveTwoByTwo = 0x0080;

}  // namespace

void PutU16(std::string& out, uint32_t value) {
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}
void PutU32(std::string& out, uint32_t value) {
    PutU16(out, value >> 16);
    PutU16(out, value & 0xFFFF);
}

namespace {
// Overwrites four bytes in place, so `at + 4` must lie within `out`.
void SetU32(std::string& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

// Sums big-endian 32-bit words modulo 2^32. A last partial word counts as if padded with zeros, so
// a table of 5 bytes adds its fifth as the top byte of a second word.
uint32_t Checksum(const std::string& data, size_t from, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i += 4) {
        uint32_t word = 0;
        for (size_t b = 0; b < 4; ++b) {
            const size_t at = from + i + b;
            word = (word << 8) | (i + b < length ? static_cast<uint8_t>(data[at]) : 0u);
        }
        sum += word;
    }
    return sum;
}

// Glyph g's bytes in glyf, from the index (short offsets count 16-bit words).
struct GlyphIndex {
    const QByteArray& loca;
    bool longOffsets;
    // Glyph g spans Offset(g) to Offset(g + 1), so the index holds one entry more than there are
    // glyphs. A short entry of 258 means byte 516.
    uint32_t Offset(uint32_t g) const {
        return longOffsets ? ReadU32(loca, 4 * g) : 2u * ReadU16(loca, 2 * g);
    }
};
}  // namespace

// Reads past either end give 0, so a truncated table yields zeros instead of an access out of
// bounds.
uint16_t ReadU16(const QByteArray& table, qsizetype at) {
    if (at < 0 || at + 2 > table.size())
        return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(table.constData() + at);
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint32_t ReadU32(const QByteArray& table, qsizetype at) {
    return static_cast<uint32_t>(ReadU16(table, at)) << 16 | ReadU16(table, at + 2);
}

std::string AssembleTrueType(std::vector<FontTable> tables) {
    // The table directory must be in the order of the tags.
    std::sort(tables.begin(), tables.end(),
              [](const FontTable& a, const FontTable& b) { return a.tag < b.tag; });
    const auto count = static_cast<uint16_t>(tables.size());
    uint16_t power = 1;
    uint16_t log2 = 0;
    // Finds the largest power of two not above the count, for the directory's search fields: 9
    // tables give power 8 and log2 3, hence 128, 3 and 16.
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    std::string out;
    PutU32(out, 0x00010000);
    PutU16(out, count);
    PutU16(out, power * 16u);
    PutU16(out, log2);
    PutU16(out, count * 16u - power * 16u);
    // Data starts after the 12-byte header and 16 bytes per directory entry, at 156 for 9 tables.
    // The offsets step by lengths rounded up to 4, which must match the padding added below, while
    // the directory records the unpadded length.
    size_t offset = 12 + 16 * tables.size();
    size_t headOffset = 0;
    for (const FontTable& table : tables) {
        out.append(table.tag.data(), 4);
        PutU32(out, Checksum(table.data, 0, table.data.size()));
        PutU32(out, static_cast<uint32_t>(offset));
        PutU32(out, static_cast<uint32_t>(table.data.size()));
        if (std::string_view(table.tag.data(), 4) == "head")
            headOffset = offset;
        offset += (table.data.size() + 3) / 4 * 4;
    }
    for (const FontTable& table : tables) {
        out += table.data;
        while (out.size() % 4 != 0)
            out += '\0';
    }
    // The sum covers the whole file with this field still zero; the adjustment then brings the
    // file's total to the constant.
    SetU32(out, headOffset + 8, 0xB1B0AFBAu - Checksum(out, 0, out.size()));
    return out;
}

// Glyph ids are kept, so the metrics in hmtx can be copied whole and components still name the
// right glyphs. An empty result means the font lacks usable TrueType tables, as one with CFF
// outlines does.
std::string SubsetTrueType(const QRawFont& font, std::vector<bool> used) {
    const QByteArray head = font.fontTable("head");
    const QByteArray loca = font.fontTable("loca");
    const QByteArray glyf = font.fontTable("glyf");
    const QByteArray maxp = font.fontTable("maxp");
    if (head.size() < 54 || loca.isEmpty() || glyf.isEmpty() || maxp.size() < 6)
        return {};
    const uint32_t glyphs = ReadU16(maxp, 4);
    const GlyphIndex index{loca, ReadU16(head, 50) != 0};
    // Makes sure the entry after the last glyph exists, since the loops below read Offset(g + 1).
    if (loca.size() < (index.longOffsets ? 4 : 2) * qsizetype(glyphs + 1))
        return {};
    // Fits the marks to the font: ids past its last glyph are dropped, missing ones count as
    // unused.
    used.resize(glyphs, false);
    if (glyphs > 0)
        used[0] = true;  // .notdef, which viewers draw for anything missing

    // Composite glyphs draw other glyphs: mark those too, and theirs (a work list, since a
    // component may itself be composite).
    std::vector<uint32_t> pending;
    for (uint32_t g = 0; g < glyphs; ++g)
        if (used[g])
            pending.push_back(g);
    while (!pending.empty()) {
        const uint32_t g = pending.back();
        pending.pop_back();
        const uint32_t start = index.Offset(g);
        const uint32_t end = index.Offset(g + 1);
        // Nothing to follow in a glyph that is empty, holds no more than its 10-byte header, or
        // ends outside glyf.
        if (end <= start + 10 || end > static_cast<uint32_t>(glyf.size()))
            continue;
        if (static_cast<int16_t>(ReadU16(glyf, start)) >= 0)
            continue;  // a simple glyph
        qsizetype at = start + 10;
        uint16_t flags = kMoreComponents;
        // Each record is flags and a glyph id, then arguments and an optional transform whose
        // sizes depend on the flags. Flags 0x0029 mean word arguments, one scale and another
        // record to come: 4 + 4 + 2 = 10 bytes.
        while ((flags & kMoreComponents) && at + 4 <= end) {
            flags = ReadU16(glyf, at);
            const uint16_t component = ReadU16(glyf, at + 2);
            at += 4 + ((flags & kArgsAreWords) ? 4 : 2);
            if (flags & kHaveScale)
                at += 2;
            else if (flags & kHaveXYScale)
                at += 4;
            else if (flags & kHaveTwoByTwo)
                at += 8;
            // Marking before queueing puts a glyph on the list at most once, so components that
            // refer to each other in a circle still end.
            if (component < glyphs && !used[component]) {
                used[component] = true;
                pending.push_back(component);
            }
        }
    }

    // The new outlines: used glyphs copied, every other one empty, so that ids stay the same.
    std::string newGlyf;
    std::string newLoca;
    for (uint32_t g = 0; g < glyphs; ++g) {
        // Noted before the copy, so an unused glyph starts where the next one does and has length
        // zero. If glyph 0 takes 18 bytes, padded to 20, and glyph 1 is unused, the entries run 0,
        // 20, 20.
        PutU32(newLoca, static_cast<uint32_t>(newGlyf.size()));
        if (!used[g])
            continue;
        const uint32_t start = index.Offset(g);
        const uint32_t end = std::min<uint32_t>(index.Offset(g + 1), glyf.size());
        if (end > start)
            newGlyf.append(glyf.constData() + start, end - start);
        while (newGlyf.size() % 4 != 0)
            newGlyf += '\0';
    }
    // The closing entry ends the last glyph. It is taken before the filler below, which therefore
    // belongs to no glyph.
    PutU32(newLoca, static_cast<uint32_t>(newGlyf.size()));
    if (newGlyf.empty())
        newGlyf.assign(4, '\0');  // only blank glyphs used: the table must still be there

    std::string newHead(head.constData(), static_cast<size_t>(head.size()));
    SetU32(newHead, 8, 0);  // checkSumAdjustment, set once the file is whole
    // Must agree with newLoca, which holds 32-bit byte offsets whatever form the source font used.
    newHead[50] = 0;        // indexToLocFormat: long offsets
    newHead[51] = 1;

    const auto copy = [&](const char* tag) {
        const QByteArray table = font.fontTable(tag);
        return std::string(table.constData(), static_cast<size_t>(table.size()));
    };
    // In the order of their tags, as the table directory must be.
    std::vector<FontTable> tables = {
        {{'c', 'v', 't', ' '}, copy("cvt ")},       {{'f', 'p', 'g', 'm'}, copy("fpgm")},
        {{'g', 'l', 'y', 'f'}, std::move(newGlyf)}, {{'h', 'e', 'a', 'd'}, std::move(newHead)},
        {{'h', 'h', 'e', 'a'}, copy("hhea")},       {{'h', 'm', 't', 'x'}, copy("hmtx")},
        {{'l', 'o', 'c', 'a'}, std::move(newLoca)}, {{'m', 'a', 'x', 'p'}, copy("maxp")},
        {{'p', 'r', 'e', 'p'}, copy("prep")},
    };
    // A table the font lacks was copied as an empty string; it is removed here so that the
    // directory doesn't list it.
    std::erase_if(tables, [](const FontTable& t) { return t.data.empty(); });  // no hinting tables

    return AssembleTrueType(std::move(tables));
}

}  // namespace impaginatore::host::pdf
