#include "pdf/PdfFont.h"

#include <QCryptographicHash>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "pdf/CffCharset.h"
#include "pdf/FaceNames.h"
#include "pdf/FontObjects.h"
#include "pdf/FontSubset.h"
#include "pdf/FontTables.h"
#include "pdf/OutlineFont.h"

namespace impaginatore::host::pdf {

namespace {
// Font descriptor flags.
constexpr int kFixedPitch = 1;
constexpr int kSymbolic = 4;  // glyphs addressed by id, not a standard Latin character set
constexpr int kItalic = 64;

int16_t Signed(uint16_t value) {
    return static_cast<int16_t>(value);
}

// A PostScript name made safe as a PDF name: printable ASCII without delimiters.
std::string NameSafe(std::string_view name) {
    std::string out;
    for (char c : name) {
        const bool delimiter = std::string_view("()<>[]{}/%# ").find(c) != std::string_view::npos;
        if (c > 0x20 && c < 0x7F && !delimiter)
            out += c;
    }
    return out.empty() ? std::string("Font") : out;
}

// Entry 6 (the PostScript name) of the face's name table, from a Windows (UTF-16) or a Macintosh
// (8-bit) record; for an instance of a variable face, which shares the table with the others,
// its family and style.
std::string PostScriptName(const QRawFont& face) {
    if (!face.fontTable("fvar").isEmpty())
        return (FamilyName(face) + u'-' + face.styleName()).toStdString();
    const QByteArray names = face.fontTable("name");
    const uint16_t count = ReadU16(names, 2);
    const uint16_t strings = ReadU16(names, 4);
    std::string mac;
    for (uint16_t i = 0; i < count; ++i) {
        const qsizetype record = 6 + 12 * qsizetype(i);
        if (ReadU16(names, record + 6) != 6)
            continue;
        const uint16_t platform = ReadU16(names, record);
        const uint16_t length = ReadU16(names, record + 8);
        const qsizetype at = strings + ReadU16(names, record + 10);
        if (at + length > names.size())
            continue;
        std::string name;
        if (platform == 3 || platform == 0) {
            for (qsizetype j = 0; j + 1 < length; j += 2)
                name += static_cast<char>(ReadU16(names, at + j) & 0x7F);
            return name;
        }
        if (platform == 1)
            mac.assign(names.constData() + at, length);
    }
    if (!mac.empty())
        return mac;
    return (FamilyName(face) + u'-' + face.styleName()).toStdString();
}

bool HasColourGlyphs(const QRawFont& face) {
    return !face.fontTable("CBDT").isEmpty() || !face.fontTable("sbix").isEmpty() ||
           !face.fontTable("COLR").isEmpty();
}

// The form for a face, and for a CID-keyed CFF program the CIDs of its glyphs.
PdfFont::Form FormOf(const QRawFont& face, std::vector<uint16_t>& cids) {
    const QByteArray os2 = face.fontTable("OS/2");
    // A licence that forbids embedding (fsType: restricted, or bitmaps only): drawn as paths.
    const uint16_t embedding = ReadU16(os2, 8);
    if ((embedding & 0x000F) == 0x0002 || (embedding & 0x0200) != 0)
        return PdfFont::Form::kPaths;
    if (HasColourGlyphs(face))
        return PdfFont::Form::kPictures;
    const bool metrics = ReadU16(face.fontTable("maxp"), 4) > 0 &&
                         ReadU16(face.fontTable("hhea"), 34) > 0 &&
                         ReadU16(face.fontTable("head"), 18) > 0;
    if (!metrics || !face.fontTable("fvar").isEmpty())
        return PdfFont::Form::kConverted;
    if (!face.fontTable("glyf").isEmpty() && !face.fontTable("loca").isEmpty())
        return PdfFont::Form::kTrueType;
    const QByteArray cff = face.fontTable("CFF ");
    if (!cff.isEmpty()) {
        CffGlyphKeys keys = ReadCffGlyphKeys(cff);
        if (keys.kind == CffGlyphKeys::Kind::kDamaged)
            return PdfFont::Form::kConverted;
        cids = std::move(keys.cids);
        return PdfFont::Form::kCff;
    }
    return PdfFont::Form::kConverted;  // CFF2 outlines, or none a PDF takes
}
}  // namespace

PdfFont::PdfFont(const QRawFont& face, int number, int objectId)
    : face_(face), objectId_(objectId) {
    resourceName_ = 'F';
    AppendInt(resourceName_, number);
    form_ = FormOf(face, cids_);
    const QByteArray head = face.fontTable("head");
    const QByteArray os2 = face.fontTable("OS/2");
    const uint16_t macStyle = ReadU16(head, 44);
    const QList<quint32> space = face.glyphIndexesForString(QStringLiteral(" "));
    spaceGlyph_ = space.isEmpty() ? 0 : space.front();
    blankMissingGlyph_ = face.pathForGlyph(0).isEmpty();
    if (GrowsFromOutlines()) {
        // Measured as Qt measures the face (an instance's own advances, say): the widths come
        // from its advances as glyphs appear.
        unitsPerEm_ = kOutlineUnitsPerEm;
        faceBold_ = face.weight() >= QFont::DemiBold;
        faceItalic_ = face.style() != QFont::StyleNormal;
        return;
    }
    const QByteArray hhea = face.fontTable("hhea");
    const QByteArray hmtx = face.fontTable("hmtx");
    const uint32_t glyphCount = ReadU16(face.fontTable("maxp"), 4);
    const uint32_t horizontalMetrics = ReadU16(hhea, 34);
    unitsPerEm_ = ReadU16(head, 18);
    faceBold_ = ReadU16(os2, 4) >= 600 || (macStyle & 1);
    faceItalic_ = (ReadU16(os2, 62) & 0x201) != 0 || (macStyle & 2) ||
                  ReadU32(face.fontTable("post"), 4) != 0;
    used_.assign(glyphCount, false);
    unitText_.assign(glyphCount, 0);
    // Whole thousandths, as viewers and text extractors expect them; the text's positions
    // correct the rounding. Glyphs past the last metric take its advance.
    widths_.resize(glyphCount);
    for (uint32_t g = 0; g < glyphCount; ++g) {
        const uint32_t entry = std::min(g, horizontalMetrics - 1);
        widths_[g] = static_cast<int>(
            std::lround(ReadU16(hmtx, 4 * qsizetype(entry)) * 1000.0 / unitsPerEm_));
    }
    cids_.resize(std::min<size_t>(cids_.size(), glyphCount));
}

void PdfFont::Grow(uint32_t glyph) {
    if (!GrowsFromOutlines() || glyph >= kMaxGrownGlyphs)
        return;
    const auto first = static_cast<uint32_t>(widths_.size());
    const uint32_t count = glyph + 1 - first;
    for (int advance : OutlineAdvances(face_, first, count))
        widths_.push_back(static_cast<int>(std::lround(advance * 1000.0 / unitsPerEm_)));
    used_.resize(glyph + 1, false);
    unitText_.resize(glyph + 1, 0);
}

bool PdfFont::TakeNewText(uint32_t glyph, std::u16string_view text) {
    if (glyph >= unitText_.size())
        Grow(glyph);
    if (glyph == 0 || glyph >= unitText_.size() || text.empty())
        return false;
    char16_t& unit = unitText_[glyph];
    const bool single = text.size() == 1 && text[0] != kLongText;
    if (unit == 0) {
        if (single) {
            unit = text[0];
        } else {
            unit = kLongText;
            longText_.emplace(glyph, std::u16string(text));
        }
        return true;
    }
    if (unit != kLongText)
        return single && unit == text[0];
    return !single && longText_.at(glyph) == text;
}

std::string PdfFont::SubsetTag() const {
    // Six capitals from the glyphs kept: the same subset of the same face gets the same tag.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(FamilyName(face_).toUtf8());
    hash.addData(face_.styleName().toUtf8());
    for (uint32_t g = 0; g < used_.size(); ++g) {
        if (used_[g])
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(&g), sizeof g));
    }
    const QByteArray digest = hash.result();
    std::string tag;
    for (int i = 0; i < 6; ++i)
        tag += static_cast<char>('A' + static_cast<uint8_t>(digest[i]) % 26);
    return tag;
}

std::string PdfFont::Widths() const {
    // By code; runs of consecutive codes share one array: "first [w w w]".
    std::vector<std::pair<uint16_t, int>> widths;
    for (uint32_t g = 0; g < used_.size(); ++g) {
        if (used_[g])
            widths.emplace_back(Code(g), Width(g));
    }
    std::sort(widths.begin(), widths.end());
    std::string out = "[";
    for (size_t i = 0; i < widths.size(); ++i) {
        const bool continues = i > 0 && widths[i].first == widths[i - 1].first + 1;
        if (!continues) {
            if (i > 0)
                out += "]";
            AppendInt(out, widths[i].first);
            out += "[";
        } else {
            out += ' ';
        }
        AppendInt(out, widths[i].second);
    }
    if (!widths.empty())
        out += "]";
    out += "]";
    return out;
}

int PdfFont::WriteDescriptor(PdfWriter& writer, const std::string& name, int program, bool cff,
                             const QByteArray& head, const QByteArray& hhea,
                             const QByteArray& post) const {
    const QByteArray os2 = face_.fontTable("OS/2");
    const double unitsPerEm = ReadU16(head, 18) > 0 ? ReadU16(head, 18) : unitsPerEm_;
    const auto scaled = [&](int16_t units) { return units * 1000.0 / unitsPerEm; };
    int flags = kSymbolic;
    if (ReadU32(post, 12) != 0)
        flags |= kFixedPitch;
    if (faceItalic_)
        flags |= kItalic;
    // OS/2 holds the capital height from its second version on; else the ascent stands in.
    const int16_t capHeight = ReadU16(os2, 0) >= 2 && !GrowsFromOutlines()
                                  ? Signed(ReadU16(os2, 88))
                                  : Signed(ReadU16(hhea, 4));
    std::string body = "<</Type/FontDescriptor/FontName/";
    body += name;
    body += "/Flags ";
    AppendInt(body, flags);
    body += "/FontBBox[";
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            body += ' ';
        AppendNumber(body, scaled(Signed(ReadU16(head, 36 + 2 * i))));
    }
    body += "]/ItalicAngle ";
    AppendNumber(body, static_cast<int32_t>(ReadU32(post, 4)) / 65536.0, 2);
    body += "/Ascent ";
    AppendNumber(body, scaled(Signed(ReadU16(hhea, 4))));
    body += "/Descent ";
    AppendNumber(body, scaled(Signed(ReadU16(hhea, 6))));
    body += "/CapHeight ";
    AppendNumber(body, scaled(capHeight));
    body += faceBold_ ? "/StemV 140" : "/StemV 80";
    body += cff ? "/FontFile3 " : "/FontFile2 ";
    AppendInt(body, program);
    body += " 0 R>>";
    return writer.WriteObject(body);
}

std::vector<std::pair<uint16_t, std::u16string>> PdfFont::CopiedText() const {
    // Each glyph copies as the text it was first drawn for; one only ever drawn with its text
    // beside it (in the job's text layer) copies as nothing, so that it is not copied twice.
    std::vector<std::pair<uint16_t, std::u16string>> entries;
    for (uint32_t glyph = 1; glyph < used_.size(); ++glyph) {
        const char16_t unit = unitText_[glyph];
        if (!used_[glyph] || unit == 0)
            continue;
        entries.emplace_back(Code(glyph),
                             unit == kLongText ? longText_.at(glyph) : std::u16string(1, unit));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

int PdfFont::WriteGlyphMap(PdfWriter& writer, const std::vector<uint32_t>& glyphOfCode) const {
    std::string map;
    map.reserve(2 * glyphOfCode.size());
    for (uint32_t glyph : glyphOfCode)
        PutU16(map, glyph);
    return writer.WriteStream("", map);
}

void PdfFont::Write(PdfWriter& writer) const {
    std::string name = NameSafe(PostScriptName(face_));
    int program = 0;
    bool cff = false;
    QByteArray head = face_.fontTable("head");
    QByteArray hhea = face_.fontTable("hhea");
    QByteArray post = face_.fontTable("post");
    // For a program whose glyph ids are not the codes: the program's glyph for each code.
    std::vector<uint32_t> glyphOfCode;
    SubsetProgram subset;
    if (form_ == Form::kTrueType)
        subset = SubsetTrueType(face_, used_);
    else if (form_ == Form::kCff)
        subset = SubsetCff(face_, used_, /*keepGlyphIds=*/cids_.empty());
    if (!subset.data.empty() && form_ == Form::kTrueType) {
        std::string dictionary = "/Length1 ";
        AppendInt(dictionary, static_cast<int64_t>(subset.data.size()));
        program = writer.WriteStream(dictionary, subset.data);
        for (uint32_t g = 0; g < used_.size(); ++g) {
            if (!used_[g])
                continue;
            if (glyphOfCode.size() <= Code(g))
                glyphOfCode.resize(Code(g) + 1u, 0);
            glyphOfCode[Code(g)] = subset.oldToNew[g];
        }
    } else if (!subset.data.empty()) {
        cff = true;
        program = writer.WriteStream("/Subtype/CIDFontType0C", subset.data);
    } else {
        // Outlines from Qt, glyph ids kept: for the faces that need it, and for a program the
        // subsetter refused.
        OutlineFont converted = TrueTypeFromOutlines(face_, used_, /*outlines=*/!DrawnByJob());
        head = converted.head;
        hhea = converted.hhea;
        post = converted.post;
        std::string dictionary = "/Length1 ";
        AppendInt(dictionary, static_cast<int64_t>(converted.program.size()));
        program = writer.WriteStream(dictionary, converted.program);
        if (!cids_.empty()) {
            for (uint32_t g = 0; g < used_.size(); ++g) {
                if (!used_[g])
                    continue;
                if (glyphOfCode.size() <= Code(g))
                    glyphOfCode.resize(Code(g) + 1u, 0);
                glyphOfCode[Code(g)] = g;
            }
        }
    }
    name.insert(0, SubsetTag() + '+');
    const int descriptor = WriteDescriptor(writer, name, program, cff, head, hhea, post);
    std::string cid = cff ? "<</Type/Font/Subtype/CIDFontType0/BaseFont/"
                          : "<</Type/Font/Subtype/CIDFontType2/BaseFont/";
    cid += name;
    cid += "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor ";
    AppendInt(cid, descriptor);
    cid += " 0 R/W";
    cid += Widths();
    if (!cff && glyphOfCode.empty()) {
        cid += "/CIDToGIDMap/Identity";
    } else if (!cff) {
        cid += "/CIDToGIDMap ";
        AppendInt(cid, WriteGlyphMap(writer, glyphOfCode));
        cid += " 0 R";
    }
    cid += ">>";
    const int descendant = writer.WriteObject(cid);
    WriteType0Font(writer, objectId_, name, descendant, WriteToUnicode(writer, CopiedText()));
}

}  // namespace impaginatore::host::pdf
