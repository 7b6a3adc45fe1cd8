#pragma once

#include <QByteArray>
#include <QRawFont>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/PdfWriter.h"

namespace impaginatore::host::pdf {

// One face of a job's text as a PDF font: a composite font (Type0, Identity-H) whose two-byte
// codes stand for the face's glyphs (see Code), with the glyphs' widths, the text each glyph
// copies as (so the text can be copied and searched), and a font program. The glyphs used are
// gathered while the pages are drawn; the font's objects are written when the job ends, under
// the object number the pages already refer to, with the program cut down to those glyphs.
//
// Widths are in thousandths of the font size (the PDF's glyph space).
class PdfFont {
  public:
    // How the face's glyphs reach the page, by what the face holds.
    enum class Form {
        kTrueType,   // glyf outlines: the face's program, subset (FontFile2)
        kCff,        // CFF outlines: the face's 'CFF ' table, subset (FontFile3, CIDFontType0C)
        kConverted,  // outlines as Qt draws them, made into a TrueType program: faces without
                     // font tables (Type 1), with CFF2 outlines, and variable faces, whose
                     // tables hold another instance's outlines
        kPaths,      // a licence that forbids embedding: the job draws each glyph as a filled
                     // path; the font's glyphs are empty, its text invisible
        kPictures,   // colour glyphs (bitmaps, layers): the job draws each as a picture; the
                     // font's glyphs are empty, its text invisible
    };

    // `number` names the font in the pages' resources (/F<number>); `objectId` is reserved.
    PdfFont(const QRawFont& face, int number, int objectId);

    Form EmbeddedForm() const { return form_; }
    // Whether the job draws the glyphs itself, the font's text being invisible.
    bool DrawnByJob() const { return form_ == Form::kPaths || form_ == Form::kPictures; }
    const std::string& ResourceName() const { return resourceName_; }
    int ObjectId() const { return objectId_; }
    // Whether the face itself is bold or italic (a request the face does not meet is drawn
    // emboldened or slanted).
    bool FaceIsBold() const { return faceBold_; }
    bool FaceIsItalic() const { return faceItalic_; }

    // The code that draws `glyph`: its CID in a CID-keyed CFF program, else its glyph id.
    uint16_t Code(uint32_t glyph) const {
        return glyph < cids_.size() ? cids_[glyph] : static_cast<uint16_t>(glyph);
    }

    // The advance of `glyph` as /W gives it, in whole thousandths of the font size.
    int Width(uint32_t glyph) const { return glyph < widths_.size() ? widths_[glyph] : 0; }

    // The face's glyph for a space, between the words of a line.
    uint32_t SpaceGlyph() const { return spaceGlyph_; }

    // Whether the face's box for characters it lacks, glyph 0, draws nothing (Liberation
    // Serif's does not).
    bool BlankMissingGlyph() const { return blankMissingGlyph_; }

    // Marks a glyph as drawn.
    void Use(uint32_t glyph) {
        if (glyph >= used_.size())
            Grow(glyph);
        if (glyph < used_.size())
            used_[glyph] = true;
    }

    // Makes `text` what `glyph` copies as, unless it copies as another text already; whether it
    // now copies as `text`. Glyph 0, the face's box for any character it lacks, copies as
    // nothing, since it cannot stand for all of them: false. A glyph drawn for text it does not
    // copy as needs the text beside it (PdfJob::BeginActualText).
    bool TakeText(uint32_t glyph, std::u16string_view text) {
        // Most calls find the glyph copying as this very character already.
        if (text.size() == 1 && glyph != 0 && glyph < unitText_.size() &&
            unitText_[glyph] == text[0] && text[0] != kLongText)
            return true;
        return TakeNewText(glyph, text);
    }

    // Writes the font's objects; the Type0 font under ObjectId().
    void Write(PdfWriter& writer) const;

  private:
    // Glyph ids a face measured by Qt may use: its metrics grow as glyphs appear.
    static constexpr uint32_t kMaxGrownGlyphs = 0x10000;
    // In the table of one-unit texts: the glyph's text is longer, in the map.
    static constexpr char16_t kLongText = 0xFFFF;
    bool TakeNewText(uint32_t glyph, std::u16string_view text);
    bool GrowsFromOutlines() const { return form_ != Form::kTrueType && form_ != Form::kCff; }
    void Grow(uint32_t glyph);
    std::string SubsetTag() const;
    int WriteDescriptor(PdfWriter& writer, const std::string& name, int program, bool cff,
                        const QByteArray& head, const QByteArray& hhea,
                        const QByteArray& post) const;
    std::vector<std::pair<uint16_t, std::u16string>> CopiedText() const;
    // The /CIDToGIDMap of a TrueType program whose glyph ids are not the codes: two bytes a code.
    int WriteGlyphMap(PdfWriter& writer, const std::vector<uint32_t>& glyphOfCode) const;
    std::string Widths() const;

    QRawFont face_;
    Form form_ = Form::kConverted;
    std::string resourceName_;
    int objectId_;
    double unitsPerEm_ = 1000;
    bool faceBold_ = false;
    bool faceItalic_ = false;
    uint32_t spaceGlyph_ = 0;
    bool blankMissingGlyph_ = false;
    std::vector<uint16_t> cids_;  // of each glyph, in a CID-keyed CFF program; else empty
    std::vector<int> widths_;     // of every glyph
    std::vector<bool> used_;
    // What each glyph copies as: one UTF-16 unit in the table (0: none, or longer text in the
    // map), which most glyphs need.
    std::vector<char16_t> unitText_;
    std::unordered_map<uint32_t, std::u16string> longText_;
};

}  // namespace impaginatore::host::pdf
