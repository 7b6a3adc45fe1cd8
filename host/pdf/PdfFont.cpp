#include "host/pdf/PdfFont.h"

#include <QCryptographicHash>
#include <cmath>

#include "host/pdf/OutlineFont.h"
#include "host/pdf/TrueTypeSubset.h"

namespace impaginatore::host::pdf {

namespace {
// Font descriptor flags.
constexpr int kFixedPitch = 1;
constexpr int kSymbolic = 4;  // glyphs addressed by id, not a standard Latin character set
constexpr int kItalic = 64;
constexpr int kCidsPerBlock = 100;  // entries of one bfchar block of a CMap, at most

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
// (8-bit) record.
std::string PostScriptName(const QRawFont& face) {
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
    return (face.familyName() + u'-' + face.styleName()).toStdString();
}
}  // namespace

PdfFont::PdfFont(const QRawFont& face, int number, int objectId)
    : face_(face), objectId_(objectId) {
    resourceName_ = 'F';
    AppendInt(resourceName_, number);
    const QByteArray head = face.fontTable("head");
    const QByteArray hhea = face.fontTable("hhea");
    const QByteArray maxp = face.fontTable("maxp");
    hmtx_ = face.fontTable("hmtx");
    glyphCount_ = ReadU16(maxp, 4);
    horizontalMetrics_ = ReadU16(hhea, 34);
    if (ReadU16(head, 18) > 0)
        unitsPerEm_ = ReadU16(head, 18);
    if (!face.fontTable("glyf").isEmpty() && !face.fontTable("loca").isEmpty())
        form_ = Form::kTrueType;
    else if (!face.fontTable("CFF ").isEmpty())
        form_ = Form::kCff;
    else if (head.isEmpty() && face.isValid())
        form_ = Form::kConverted;  // a Type 1 face, say: Qt gives no tables for it
    const QByteArray os2 = face.fontTable("OS/2");
    if (form_ != Form::kConverted && (glyphCount_ == 0 || horizontalMetrics_ == 0))
        form_ = Form::kOutlines;  // no widths to place the glyphs with
    // A licence that forbids embedding (fsType: restricted, or bitmaps only): paths only.
    const uint16_t embedding = ReadU16(os2, 8);
    if ((embedding & 0x000F) == 0x0002 || (embedding & 0x0200) != 0)
        form_ = Form::kOutlines;
    const uint16_t macStyle = ReadU16(head, 44);
    faceBold_ = ReadU16(os2, 4) >= 600 || (macStyle & 1);
    faceItalic_ = (ReadU16(os2, 62) & 0x201) != 0 || (macStyle & 2) ||
                  ReadU32(face.fontTable("post"), 4) != 0;
    if (form_ == Form::kConverted) {
        // No tables to read: the widths come from the outlines' advances as glyphs appear.
        unitsPerEm_ = kOutlineUnitsPerEm;
        faceBold_ = face.weight() >= QFont::DemiBold;
        faceItalic_ = face.style() != QFont::StyleNormal;
    }
    const QList<quint32> space = face.glyphIndexesForString(QStringLiteral(" "));
    spaceGlyph_ = space.isEmpty() ? 0 : space.front();
    used_.assign(glyphCount_, false);
    mapped_.assign(glyphCount_, false);
    // Whole thousandths, as viewers and text extractors expect them; the text's positions
    // correct the rounding. Glyphs past the last metric take its advance.
    widths_.resize(glyphCount_);
    for (uint32_t g = 0; g < glyphCount_ && horizontalMetrics_ > 0; ++g) {
        const uint32_t entry = std::min(g, horizontalMetrics_ - 1);
        widths_[g] = static_cast<int>(
            std::lround(ReadU16(hmtx_, 4 * qsizetype(entry)) * 1000.0 / unitsPerEm_));
    }
}

void PdfFont::Grow(uint32_t glyph) {
    if (form_ != Form::kConverted || glyph >= kMaxConvertedGlyphs)
        return;
    const auto first = static_cast<uint32_t>(widths_.size());
    const uint32_t count = glyph + 1 - first;
    for (int advance : OutlineAdvances(face_, first, count))
        widths_.push_back(static_cast<int>(std::lround(advance * 1000.0 / unitsPerEm_)));
    used_.resize(glyph + 1, false);
    mapped_.resize(glyph + 1, false);
}

void PdfFont::SetText(uint32_t glyph, std::u16string_view text) {
    // Glyph 0 is the face's box for any character it lacks: it copies as nothing, since it
    // cannot stand for all of them.
    if (glyph == 0 || glyph >= mapped_.size() || mapped_[glyph] || text.empty())
        return;
    mapped_[glyph] = true;
    text_.emplace(glyph, std::u16string(text));
}

std::string PdfFont::SubsetTag() const {
    // Six capitals from the glyphs kept: the same subset of the same face gets the same tag.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(face_.familyName().toUtf8());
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
    // Runs of consecutive glyph ids share one array: "first [w w w]".
    std::string out = "[";
    uint32_t previous = 0;
    bool open = false;
    for (uint32_t g = 0; g < used_.size(); ++g) {
        if (!used_[g])
            continue;
        if (!open || g != previous + 1) {
            if (open)
                out += "]";
            AppendInt(out, g);
            out += "[";
            open = true;
        } else {
            out += ' ';
        }
        AppendInt(out, Width(g));
        previous = g;
    }
    if (open)
        out += "]";
    out += "]";
    return out;
}

int PdfFont::WriteDescriptor(PdfWriter& writer, const std::string& name, int program,
                             const QByteArray& head, const QByteArray& hhea,
                             const QByteArray& post) const {
    const QByteArray os2 = face_.fontTable("OS/2");
    const auto scaled = [&](int16_t units) { return units * 1000.0 / unitsPerEm_; };
    int flags = kSymbolic;
    if (ReadU32(post, 12) != 0)
        flags |= kFixedPitch;
    if (faceItalic_)
        flags |= kItalic;
    // OS/2 holds the capital height from its second version on; else the ascent stands in.
    const int16_t capHeight =
        ReadU16(os2, 0) >= 2 ? Signed(ReadU16(os2, 88)) : Signed(ReadU16(hhea, 4));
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
    body += form_ == Form::kCff ? "/FontFile3 " : "/FontFile2 ";
    AppendInt(body, program);
    body += " 0 R>>";
    return writer.WriteObject(body);
}

std::vector<std::pair<uint32_t, std::u16string>> PdfFont::CopiedText() const {
    // A glyph drawn for one character copies as that character (an Arabic letter's joining
    // form too). One drawn for several (a ligature) copies as the character the face maps to
    // it, as Qt's own PDFs do ("fi" drawn as one glyph copies as U+FB01), else as its text.
    std::vector<std::pair<uint32_t, std::u16string>> entries;
    std::vector<uint32_t> unresolved;
    for (uint32_t glyph = 1; glyph < used_.size(); ++glyph) {
        if (!used_[glyph])
            continue;
        const auto text = text_.find(glyph);
        if (text != text_.end()) {
            const QString drawn = QString::fromUtf16(text->second.data(),
                                                     static_cast<qsizetype>(text->second.size()));
            if (drawn.toUcs4().size() == 1) {
                entries.emplace_back(glyph, text->second);
                continue;
            }
        }
        unresolved.push_back(glyph);
    }
    if (!unresolved.empty()) {
        // The face's map read backwards, over the 16-bit range: the lowest character wins.
        QString all;
        all.reserve(0xF800);
        for (char32_t c = 1; c < 0x10000; ++c) {
            if (c < 0xD800 || c > 0xDFFF)
                all += QChar(static_cast<char16_t>(c));
        }
        const QList<quint32> glyphs = face_.glyphIndexesForString(all);
        std::unordered_map<uint32_t, char16_t> reverse;
        for (uint32_t glyph : unresolved)
            reverse.emplace(glyph, 0);
        for (qsizetype i = 0; i < glyphs.size() && i < all.size(); ++i) {
            const auto found = reverse.find(glyphs[i]);
            if (found != reverse.end() && found->second == 0)
                found->second = all[i].unicode();
        }
        for (uint32_t glyph : unresolved) {
            if (const char16_t c = reverse[glyph]; c != 0)
                entries.emplace_back(glyph, std::u16string(1, c));
            else if (const auto text = text_.find(glyph); text != text_.end())
                entries.emplace_back(glyph, text->second);
        }
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

int PdfFont::WriteToUnicode(PdfWriter& writer) const {
    std::string cmap =
        "/CIDInit/ProcSet findresource begin 12 dict begin begincmap\n"
        "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
        "/CMapName/Adobe-Identity-UCS def/CMapType 2 def\n"
        "1 begincodespacerange <0000><FFFF> endcodespacerange\n";
    const std::vector<std::pair<uint32_t, std::u16string>> entries = CopiedText();
    for (size_t first = 0; first < entries.size(); first += kCidsPerBlock) {
        const size_t last = std::min(entries.size(), first + kCidsPerBlock);
        AppendInt(cmap, static_cast<int64_t>(last - first));
        cmap += " beginbfchar\n";
        for (size_t i = first; i < last; ++i) {
            cmap += '<';
            AppendHex16(cmap, entries[i].first);
            cmap += "><";
            for (char16_t unit : entries[i].second)
                AppendHex16(cmap, unit);
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap CMapName currentdict/CMap defineresource pop end end\n";
    return writer.WriteStream("", cmap);
}

void PdfFont::Write(PdfWriter& writer) const {
    std::string name = NameSafe(PostScriptName(face_));
    int program = 0;
    QByteArray head = face_.fontTable("head");
    QByteArray hhea = face_.fontTable("hhea");
    QByteArray post = face_.fontTable("post");
    if (form_ == Form::kConverted) {
        OutlineFont converted = TrueTypeFromOutlines(face_, used_);
        head = converted.head;
        hhea = converted.hhea;
        post = converted.post;
        name.insert(0, SubsetTag() + '+');
        std::string dictionary = "/Length1 ";
        AppendInt(dictionary, static_cast<int64_t>(converted.program.size()));
        program = writer.WriteStream(dictionary, converted.program);
    } else if (form_ == Form::kTrueType) {
        const std::string subset = SubsetTrueType(face_, used_);
        name.insert(0, SubsetTag() + '+');
        std::string dictionary = "/Length1 ";
        AppendInt(dictionary, static_cast<int64_t>(subset.size()));
        program = writer.WriteStream(dictionary, subset);
    } else {
        // The whole CFF program: its glyphs are addressed by id, as the codes are.
        const QByteArray cff = face_.fontTable("CFF ");
        program = writer.WriteStream("/Subtype/CIDFontType0C",
                                     std::string_view(cff.constData(), size_t(cff.size())));
    }
    const int descriptor = WriteDescriptor(writer, name, program, head, hhea, post);
    const bool trueType = form_ != Form::kCff;
    std::string cid = trueType ? "<</Type/Font/Subtype/CIDFontType2/BaseFont/"
                               : "<</Type/Font/Subtype/CIDFontType0/BaseFont/";
    cid += name;
    cid += "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor ";
    AppendInt(cid, descriptor);
    cid += " 0 R/W";
    cid += Widths();
    if (trueType)
        cid += "/CIDToGIDMap/Identity";
    cid += ">>";
    const int descendant = writer.WriteObject(cid);
    const int toUnicode = WriteToUnicode(writer);
    std::string type0 = "<</Type/Font/Subtype/Type0/BaseFont/";
    type0 += name;
    type0 += "/Encoding/Identity-H/DescendantFonts[";
    AppendInt(type0, descendant);
    type0 += " 0 R]/ToUnicode ";
    AppendInt(type0, toUnicode);
    type0 += " 0 R>>";
    writer.WriteObject(type0, objectId_);
}

}  // namespace impaginatore::host::pdf
