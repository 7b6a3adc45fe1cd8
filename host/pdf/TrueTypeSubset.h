#pragma once

#include <QByteArray>
#include <QRawFont>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace impaginatore::host::pdf {

// Big-endian reads of a font table, 0 past its end (a damaged font draws wrong, never crashes).
uint16_t ReadU16(const QByteArray& table, qsizetype at);
uint32_t ReadU32(const QByteArray& table, qsizetype at);

// Big-endian writes.
void PutU16(std::string& out, uint32_t value);
void PutU32(std::string& out, uint32_t value);

// One table of a TrueType font program.
struct FontTable {
    std::array<char, 4> tag;
    std::string data;
};
// The font program of these tables: their directory (with checksums) and the tables.
std::string AssembleTrueType(std::vector<FontTable> tables);

// A TrueType font program holding only the glyphs `used` marks (used[g] for glyph id g) and the
// components of the composite ones among them, every glyph at its own id so that a PDF can
// address glyphs by id. The glyph outlines and their index are rebuilt; head, hhea, maxp, hmtx
// and the hinting tables (cvt, fpgm, prep) are kept as they are. Empty when the face has no
// glyf outlines (a CFF-based face) or its tables are damaged.
std::string SubsetTrueType(const QRawFont& font, std::vector<bool> used);

}  // namespace impaginatore::host::pdf
