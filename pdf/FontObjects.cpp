/*
 * Writes the two PDF objects that sit above a CIDFont: the ToUnicode CMap stream, then the Type0
 * dictionary that ties the two together. The id returned for the CMap is what the dictionary takes
 * as its toUnicode, so the CMap is written first.
 */
#include "pdf/FontObjects.h"

#include <algorithm>

namespace impaginatore::host::pdf {

namespace {
constexpr size_t kEntriesPerBlock = 100;  // entries of one bfchar block of a CMap, at most
}  // namespace

int WriteToUnicode(PdfWriter& writer,
                   const std::vector<std::pair<uint16_t, std::u16string>>& entries) {
    std::string cmap =
        "/CIDInit/ProcSet findresource begin 12 dict begin begincmap\n"
        "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
        "/CMapName/Adobe-Identity-UCS def/CMapType 2 def\n"
        "1 begincodespacerange <0000><FFFF> endcodespacerange\n";
    for (size_t first = 0; first < entries.size(); first += kEntriesPerBlock) {
        // The last block takes what remains: 250 entries make blocks of 100, 100 and 50, and no
        // entries make no block at all.
        const size_t last = std::min(entries.size(), first + kEntriesPerBlock);
        AppendInt(cmap, static_cast<int64_t>(last - first));
        cmap += " beginbfchar\n";
        for (size_t i = first; i < last; ++i) {
            cmap += '<';
            AppendHex16(cmap, entries[i].first);
            cmap += "><";
            // A character beyond U+FFFF goes out as its two surrogates, eight hex digits in one
            // string.
            for (char16_t unit : entries[i].second)
                AppendHex16(cmap, unit);
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap CMapName currentdict/CMap defineresource pop end end\n";
    return writer.WriteStream("", cmap);
}

void WriteType0Font(PdfWriter& writer, int objectId, const std::string& baseFont, int descendant,
                    int toUnicode) {
    std::string type0 = "<</Type/Font/Subtype/Type0/BaseFont/";
    type0 += baseFont;
    // Identity-H makes each two-byte code the CID itself, so the codes in the CMap are CIDs of the
    // descendant.
    type0 += "/Encoding/Identity-H/DescendantFonts[";
    AppendInt(type0, descendant);
    type0 += " 0 R]/ToUnicode ";
    AppendInt(type0, toUnicode);
    type0 += " 0 R>>";
    writer.WriteObject(type0, objectId);
}

}  // namespace impaginatore::host::pdf
