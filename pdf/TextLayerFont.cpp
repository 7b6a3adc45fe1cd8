/*
 * Gives out 16-bit codes for characters as they are drawn, then writes a composite font of empty
 * glyphs whose ToUnicode map turns codes back into text. One number serves as code, CID and glyph
 * index. Code fills the list that Write reads, so Write belongs after the last Code call; a
 * character added later would have no glyph or map entry.
 */
#include "pdf/TextLayerFont.h"

#include <QString>

#include "pdf/FontObjects.h"
#include "pdf/OutlineFont.h"

namespace impaginatore::host::pdf {

TextLayerFont::TextLayerFont(int number, int objectId) : objectId_(objectId) {
    resourceName_ = 'T';
    AppendInt(resourceName_, number);
}

uint16_t TextLayerFont::Code(char32_t c) {
    const auto [known, fresh] = codes_.try_emplace(c, 0);
    // The first character gets 1, the next new one 2, and a repeat finds its old code. Past the
    // limit the 0 stays in the map.
    if (fresh && characters_.size() < 0xFFFF) {
        characters_.push_back(c);
        known->second = static_cast<uint16_t>(characters_.size());
    }
    return known->second;
}

void TextLayerFont::Write(PdfWriter& writer) const {
    // One extra, since codes start at 1 and glyph 0 stands for no character.
    const auto glyphs = static_cast<uint32_t>(characters_.size() + 1);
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

    std::vector<std::pair<uint16_t, std::u16string>> entries;
    for (size_t i = 0; i < characters_.size(); ++i) {
        // A character above U+FFFF becomes two UTF-16 units, hence a string per code.
        const QString text = QString::fromUcs4(&characters_[i], 1);
        entries.emplace_back(static_cast<uint16_t>(i + 1),
                             std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                                            static_cast<size_t>(text.size())));
    }
    WriteType0Font(writer, objectId_, "TextLayer", descendant, WriteToUnicode(writer, entries));
}

}  // namespace impaginatore::host::pdf
