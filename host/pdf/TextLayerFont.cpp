/*
 * Gives characters two-byte codes in order of first use and writes a composite font whose glyphs
 * are empty, so that text set in it can be copied by way of its ToUnicode map. Code fills
 * characters_, and Write derives both the glyph count and the map from it, so Write belongs after
 * the last Code call. A code serves as CID and glyph id alike through the two Identity mappings.
 */
#include "host/pdf/TextLayerFont.h"

#include "host/pdf/OutlineFont.h"

namespace impaginatore::host::pdf {

namespace {
constexpr size_t kCodesPerBlock = 100;  // entries of one bfchar block of a CMap, at most
}  // namespace

TextLayerFont::TextLayerFont(int number, int objectId) : objectId_(objectId) {
    resourceName_ = 'T';
    AppendInt(resourceName_, number);
}

// The code is the character's place in characters_ counted from 1, which leaves 0 for .notdef.
// Once 65535 characters are held, a new one gets 0, and that 0 is remembered for it.
uint16_t TextLayerFont::Code(char32_t c) {
    const auto [known, fresh] = codes_.try_emplace(c, 0);
    if (fresh && characters_.size() < 0xFFFF) {
        characters_.push_back(c);
        known->second = static_cast<uint16_t>(characters_.size());
    }
    return known->second;
}

void TextLayerFont::Write(PdfWriter& writer) const {
    const auto glyphs = static_cast<uint32_t>(characters_.size() + 1);
    // One glyph per code plus .notdef. The advance, in thousandths of an em for /DW, is scaled to
    // the font's own units: 500 would become 1024 with 2048 units per em.
    const OutlineFont empty = EmptyTrueType(glyphs, kAdvance * kOutlineUnitsPerEm / 1000);
    std::string length = "/Length1 ";
    AppendInt(length, static_cast<int64_t>(empty.program.size()));
    const int program = writer.WriteStream(length, empty.program);
    std::string descriptor =
        "<</Type/FontDescriptor/FontName/TextLayer/Flags 4/FontBBox[0 0 0 0]/ItalicAngle 0"
        "/Ascent 800/Descent -200/CapHeight 700/StemV 80/FontFile2 ";
    AppendInt(descriptor, program);
    descriptor += " 0 R>>";
    const int descriptorId = writer.WriteObject(descriptor);
    std::string cid =
        "<</Type/Font/Subtype/CIDFontType2/BaseFont/TextLayer/CIDSystemInfo<</Registry(Adobe)"
        "/Ordering(Identity)/Supplement 0>>/FontDescriptor ";
    AppendInt(cid, descriptorId);
    cid += " 0 R/DW ";
    AppendInt(cid, kAdvance);
    cid += "/CIDToGIDMap/Identity>>";
    const int descendant = writer.WriteObject(cid);

    std::string cmap =
        "/CIDInit/ProcSet findresource begin 12 dict begin begincmap\n"
        "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
        "/CMapName/Adobe-Identity-UCS def/CMapType 2 def\n"
        "1 begincodespacerange <0000><FFFF> endcodespacerange\n";
    // 150 characters make two blocks, of 100 and 50; each block states its count before its
    // entries.
    for (size_t first = 0; first < characters_.size(); first += kCodesPerBlock) {
        const size_t last = std::min(characters_.size(), first + kCodesPerBlock);
        AppendInt(cmap, static_cast<int64_t>(last - first));
        cmap += " beginbfchar\n";
        for (size_t i = first; i < last; ++i) {
            cmap += '<';
            AppendHex16(cmap, static_cast<uint32_t>(i + 1));
            cmap += "><";
            const char32_t c = characters_[i];
            // Beyond the BMP the target is a UTF-16 surrogate pair: U+1F600 leaves 0xF600 after
            // the subtraction and is written D83DDE00.
            if (c > 0xFFFF) {
                AppendHex16(cmap, 0xD800 + ((c - 0x10000) >> 10));
                AppendHex16(cmap, 0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                AppendHex16(cmap, c);
            }
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap CMapName currentdict/CMap defineresource pop end end\n";
    const int toUnicode = writer.WriteStream("", cmap);

    std::string type0 =
        "<</Type/Font/Subtype/Type0/BaseFont/TextLayer/Encoding/Identity-H"
        "/DescendantFonts[";
    AppendInt(type0, descendant);
    type0 += " 0 R]/ToUnicode ";
    AppendInt(type0, toUnicode);
    type0 += " 0 R>>";
    // The font goes under the id given at construction, so other objects can refer to it before it
    // is written; that id must be one this writer reserved.
    writer.WriteObject(type0, objectId_);
}

}  // namespace impaginatore::host::pdf
