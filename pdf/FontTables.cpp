/*
 * Reads and writes the big-endian numbers of font files and joins separate tables into one font
 * file. The assembly goes over the sorted tables twice, first to write the directory and then the
 * data, so the offsets worked out in the first pass must match the padding added in the second.
 */
#include "pdf/FontTables.h"

#include <algorithm>

namespace impaginatore::host::pdf {

void PutU16(std::string& out, uint32_t value) {
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}
void PutU32(std::string& out, uint32_t value) {
    PutU16(out, value >> 16);
    PutU16(out, value & 0xFFFF);
}

namespace {
void SetU32(std::string& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

// Sums big-endian 32-bit words modulo 2^32, taking bytes past the end as 0: a fifth byte of 0x12
// counts as 0x12000000. This gives the same sum as the zero-padded table in the file.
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
}  // namespace

uint16_t ReadU16(const QByteArray& table, qsizetype at) {
    if (at < 0 || at + 2 > table.size())
        return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(table.constData() + at);
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Each half is checked by itself, so a number cut off after two bytes keeps its upper half and
// gets 0 for the lower.
uint32_t ReadU32(const QByteArray& table, qsizetype at) {
    return static_cast<uint32_t>(ReadU16(table, at)) << 16 | ReadU16(table, at + 2);
}

std::string AssembleTrueType(std::vector<FontTable> tables, uint32_t version) {
    // The table directory must be in the order of the tags.
    std::sort(tables.begin(), tables.end(),
              [](const FontTable& a, const FontTable& b) { return a.tag < b.tag; });
    const auto count = static_cast<uint16_t>(tables.size());
    uint16_t power = 1;
    uint16_t log2 = 0;
    // Finds the largest power of two not above the count. Six tables give power 4 and log2 2, so
    // the header fields are 64, 2 and 32.
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    std::string out;
    PutU32(out, version);
    PutU16(out, count);
    PutU16(out, power * 16u);
    PutU16(out, log2);
    PutU16(out, count * 16u - power * 16u);
    size_t offset = 12 + 16 * tables.size();
    size_t headOffset = 0;
    for (const FontTable& table : tables) {
        out.append(table.tag.data(), 4);
        PutU32(out, Checksum(table.data, 0, table.data.size()));
        PutU32(out, static_cast<uint32_t>(offset));
        PutU32(out, static_cast<uint32_t>(table.data.size()));
        if (std::string_view(table.tag.data(), 4) == "head")
            headOffset = offset;
        // The directory holds the true length, but the next table starts on a multiple of 4: 10
        // bytes take up 12.
        offset += (table.data.size() + 3) / 4 * 4;
    }
    for (const FontTable& table : tables) {
        out += table.data;
        while (out.size() % 4 != 0)
            out += '\0';
    }
    SetU32(out, headOffset + 8, 0xB1B0AFBAu - Checksum(out, 0, out.size()));
    return out;
}

}  // namespace impaginatore::host::pdf
