#pragma once

#include <QByteArray>
#include <QRawFont>
#include <cstdint>
#include <string>
#include <vector>

namespace impaginatore::host::pdf {

// A TrueType font program made from a face's glyph outlines, for faces whose own program a PDF
// cannot take as it is (Type 1 faces: Qt gives no font tables for them). The glyphs marked in
// `used` keep their ids; their cubic curves become quadratic ones, the outlines are in units of
// kOutlineUnitsPerEm, and every other glyph is empty. Without `outlines` every glyph is empty:
// a font that only carries text and advances, for glyphs the job draws otherwise.
inline constexpr int kOutlineUnitsPerEm = 2048;

struct OutlineFont {
    std::string program;  // the whole TrueType file
    // Its head, hhea and post tables, for the font descriptor.
    QByteArray head;
    QByteArray hhea;
    QByteArray post;
};

OutlineFont TrueTypeFromOutlines(const QRawFont& face, const std::vector<bool>& used,
                                 bool outlines = true);

// A program of `glyphCount` empty glyphs of one advance (in kOutlineUnitsPerEm units), for a
// font that only carries text.
OutlineFont EmptyTrueType(uint32_t glyphCount, int advance);

// The advances of glyphs [first, first + count) in kOutlineUnitsPerEm units.
std::vector<int> OutlineAdvances(const QRawFont& face, uint32_t first, uint32_t count);

}  // namespace impaginatore::host::pdf
