#pragma once

#include <QByteArray>
#include <QRawFont>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/pdf/PdfWriter.h"

namespace impaginatore::host::pdf {

// One face of a job's text as a PDF font: a composite font (Type0) whose codes are glyph ids
// (Identity-H), with the glyphs' widths, the characters each glyph was drawn for (so the text can
// be copied and searched), and the face embedded. The glyphs used are gathered while the pages
// are drawn; the font's objects are written when the job ends, under the object number the pages
// already refer to.
//
// Widths are in thousandths of the font size (the PDF's glyph space), from the face's own
// advances in font units.
class PdfFont {
  public:
    // How the face is embedded, by what it holds.
    enum class Form {
        kTrueType,   // glyf outlines: a subset TrueType program (FontFile2)
        kCff,        // CFF outlines: the face's 'CFF ' table (FontFile3, CIDFontType0C)
        kConverted,  // no font tables (a Type 1 face): a TrueType program made from its outlines
        kOutlines,   // a licence that forbids embedding: the glyphs are drawn as filled paths
    };

    // `number` names the font in the pages' resources (/F<number>); `objectId` is reserved.
    PdfFont(const QRawFont& face, int number, int objectId);

    Form EmbeddedForm() const { return form_; }
    const std::string& ResourceName() const { return resourceName_; }
    int ObjectId() const { return objectId_; }
    // Whether the face itself is bold or italic (a request the face does not meet is drawn
    // emboldened or slanted).
    bool FaceIsBold() const { return faceBold_; }
    bool FaceIsItalic() const { return faceItalic_; }

    // The advance of `glyph` as /W gives it, in whole thousandths of the font size.
    int Width(uint32_t glyph) const { return glyph < widths_.size() ? widths_[glyph] : 0; }

    // The face's glyph for a space, between the words of a line.
    uint32_t SpaceGlyph() const { return spaceGlyph_; }

    // Marks a glyph as drawn. The first text given for a glyph is the one copied for it.
    void Use(uint32_t glyph) {
        if (glyph >= used_.size())
            Grow(glyph);
        if (glyph < used_.size())
            used_[glyph] = true;
    }
    bool HasText(uint32_t glyph) const { return glyph < mapped_.size() && mapped_[glyph]; }
    void SetText(uint32_t glyph, std::u16string_view text);

    // Writes the font's objects; the Type0 font under ObjectId().
    void Write(PdfWriter& writer) const;

  private:
    // Glyph ids a converted face may use: its metrics grow as glyphs appear.
    static constexpr uint32_t kMaxConvertedGlyphs = 0x10000;
    void Grow(uint32_t glyph);
    std::string SubsetTag() const;
    int WriteDescriptor(PdfWriter& writer, const std::string& name, int program,
                        const QByteArray& head, const QByteArray& hhea,
                        const QByteArray& post) const;
    std::vector<std::pair<uint32_t, std::u16string>> CopiedText() const;
    int WriteToUnicode(PdfWriter& writer) const;
    std::string Widths() const;

    QRawFont face_;
    Form form_ = Form::kOutlines;
    std::string resourceName_;
    int objectId_;
    QByteArray hmtx_;
    uint32_t glyphCount_ = 0;
    uint32_t horizontalMetrics_ = 0;
    double unitsPerEm_ = 1000;
    bool faceBold_ = false;
    bool faceItalic_ = false;
    uint32_t spaceGlyph_ = 0;
    std::vector<int> widths_;  // of every glyph, from hmtx
    std::vector<bool> used_;
    std::vector<bool> mapped_;
    std::unordered_map<uint32_t, std::u16string> text_;
};

}  // namespace impaginatore::host::pdf
