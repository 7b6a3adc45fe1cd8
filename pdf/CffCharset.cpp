#include "pdf/CffCharset.h"

#include <optional>

namespace impaginatore::host::pdf {

namespace {
constexpr int kCharsetOperator = 15;
constexpr int kCharStringsOperator = 17;
constexpr int kEscape = 12;
constexpr int kRosOperator = 0x0C1E;  // 12 30, registry-ordering-supplement: CID-keyed

class Reader {
  public:
    explicit Reader(const QByteArray& data) : data_(data) {}

    bool Has(int64_t at, int64_t count) const {
        return at >= 0 && count >= 0 && at + count <= data_.size();
    }
    int Byte(int64_t at) const { return static_cast<uint8_t>(data_[static_cast<qsizetype>(at)]); }
    // A big-endian number of `size` bytes (1 to 4) at `at`; nothing past the end.
    std::optional<uint32_t> Number(int64_t at, int size) const {
        if (size < 1 || size > 4 || !Has(at, size))
            return std::nullopt;
        uint32_t value = 0;
        for (int i = 0; i < size; ++i)
            value = value << 8 | static_cast<uint32_t>(Byte(at + i));
        return value;
    }

  private:
    const QByteArray& data_;
};

// An INDEX: `count` objects whose bytes lie between offsets; `end` is where the next structure
// starts.
struct Index {
    uint32_t count = 0;
    int64_t offsets = 0;  // of the offset array
    int offSize = 0;
    int64_t dataBase = 0;  // an object's offset is counted from here (offsets are 1-based)
    int64_t end = 0;
};

std::optional<Index> ReadIndex(const Reader& reader, int64_t at) {
    Index index;
    const std::optional<uint32_t> count = reader.Number(at, 2);
    if (!count)
        return std::nullopt;
    index.count = *count;
    if (index.count == 0) {
        index.end = at + 2;
        return index;
    }
    const std::optional<uint32_t> offSize = reader.Number(at + 2, 1);
    if (!offSize || *offSize < 1 || *offSize > 4)
        return std::nullopt;
    index.offSize = static_cast<int>(*offSize);
    index.offsets = at + 3;
    index.dataBase = index.offsets + (int64_t{index.count} + 1) * index.offSize - 1;
    const std::optional<uint32_t> last =
        reader.Number(index.offsets + int64_t{index.count} * index.offSize, index.offSize);
    if (!last || !reader.Has(index.dataBase, *last))
        return std::nullopt;
    index.end = index.dataBase + *last;
    return index;
}

// The bytes [start, end) of object `i` of an index.
std::optional<std::pair<int64_t, int64_t>> Object(const Reader& reader, const Index& index,
                                                  uint32_t i) {
    if (i >= index.count)
        return std::nullopt;
    const auto first = reader.Number(index.offsets + int64_t{i} * index.offSize, index.offSize);
    const auto next = reader.Number(index.offsets + int64_t{i + 1} * index.offSize, index.offSize);
    if (!first || !next || *first < 1 || *next < *first || index.dataBase + *next > index.end)
        return std::nullopt;
    return std::make_pair(index.dataBase + *first, index.dataBase + *next);
}

// What the Top DICT says of the charset, the glyphs and CID keying.
struct TopDict {
    bool cidKeyed = false;
    int64_t charset = 0;  // 0, 1 and 2 are the predefined charsets of non-CID programs
    int64_t charStrings = -1;
};

std::optional<TopDict> ReadTopDict(const Reader& reader, int64_t start, int64_t end) {
    TopDict dict;
    // The last operand read (the operators used take one), and whether there is one.
    double operand = 0;
    bool hasOperand = false;
    for (int64_t at = start; at < end;) {
        const int b0 = reader.Byte(at);
        if (b0 <= 21) {
            int op = b0;
            ++at;
            if (b0 == kEscape) {
                if (at >= end)
                    return std::nullopt;
                op = kEscape << 8 | reader.Byte(at++);
            }
            if (op == kRosOperator)
                dict.cidKeyed = true;
            else if (op == kCharsetOperator && hasOperand)
                dict.charset = static_cast<int64_t>(operand);
            else if (op == kCharStringsOperator && hasOperand)
                dict.charStrings = static_cast<int64_t>(operand);
            hasOperand = false;
            continue;
        } else if (b0 == 28 && reader.Has(at + 1, 2) && at + 3 <= end) {
            operand = static_cast<int16_t>(*reader.Number(at + 1, 2));
            at += 3;
        } else if (b0 == 29 && reader.Has(at + 1, 4) && at + 5 <= end) {
            operand = static_cast<int32_t>(*reader.Number(at + 1, 4));
            at += 5;
        } else if (b0 == 30) {
            // A real number, nibble by nibble up to the end nibble 0xF: never an offset here.
            ++at;
            bool finished = false;
            while (at < end && !finished) {
                const int byte = reader.Byte(at++);
                finished = (byte & 0x0F) == 0x0F || (byte >> 4) == 0x0F;
            }
            operand = 0;
        } else if (b0 >= 32 && b0 <= 246) {
            operand = b0 - 139;
            ++at;
        } else if (b0 >= 247 && b0 <= 254 && at + 2 <= end) {
            const int b1 = reader.Byte(at + 1);
            operand = b0 <= 250 ? (b0 - 247) * 256 + b1 + 108 : -(b0 - 251) * 256 - b1 - 108;
            at += 2;
        } else {
            return std::nullopt;  // a reserved byte, or an operand cut short
        }
        hasOperand = true;
    }
    return dict;
}
}  // namespace

CffGlyphKeys ReadCffGlyphKeys(const QByteArray& cff) {
    CffGlyphKeys keys;
    const Reader reader(cff);
    const std::optional<uint32_t> headerSize = reader.Number(2, 1);
    if (!headerSize)
        return keys;
    const std::optional<Index> names = ReadIndex(reader, *headerSize);
    const std::optional<Index> topDicts = names ? ReadIndex(reader, names->end) : std::nullopt;
    if (!topDicts)
        return keys;
    const auto topBytes = Object(reader, *topDicts, 0);
    const std::optional<TopDict> top =
        topBytes ? ReadTopDict(reader, topBytes->first, topBytes->second) : std::nullopt;
    if (!top || top->charStrings < 0)
        return keys;
    const std::optional<Index> charStrings = ReadIndex(reader, top->charStrings);
    if (!charStrings || charStrings->count == 0)
        return keys;
    if (!top->cidKeyed) {
        keys.kind = CffGlyphKeys::Kind::kGlyphIds;
        return keys;
    }

    // The charset names every glyph but .notdef (CID 0).
    const uint32_t glyphs = charStrings->count;
    std::vector<uint16_t> cids(glyphs, 0);
    const std::optional<uint32_t> format = reader.Number(top->charset, 1);
    if (!format || top->charset < 4)
        return keys;  // a CID-keyed program has a charset of its own
    int64_t at = top->charset + 1;
    uint32_t glyph = 1;
    if (*format == 0) {
        for (; glyph < glyphs; ++glyph, at += 2) {
            const std::optional<uint32_t> cid = reader.Number(at, 2);
            if (!cid)
                return keys;
            cids[glyph] = static_cast<uint16_t>(*cid);
        }
    } else if (*format == 1 || *format == 2) {
        const int countSize = *format == 1 ? 1 : 2;
        while (glyph < glyphs) {
            const std::optional<uint32_t> first = reader.Number(at, 2);
            const std::optional<uint32_t> left = reader.Number(at + 2, countSize);
            if (!first || !left)
                return keys;
            at += 2 + countSize;
            for (uint32_t i = 0; i <= *left && glyph < glyphs; ++i, ++glyph)
                cids[glyph] = static_cast<uint16_t>(*first + i);
        }
    } else {
        return keys;
    }
    keys.kind = CffGlyphKeys::Kind::kCids;
    keys.cids = std::move(cids);
    return keys;
}

}  // namespace impaginatore::host::pdf
