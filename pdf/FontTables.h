#pragma once

#include <QByteArray>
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
// The font program of these tables: their directory (with checksums, in the order of the tags)
// and the tables. `version` is 0x00010000 for TrueType outlines, 'OTTO' for CFF ones.
std::string AssembleTrueType(std::vector<FontTable> tables, uint32_t version = 0x00010000);

}  // namespace impaginatore::host::pdf
