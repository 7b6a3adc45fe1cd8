#pragma once

#include <QRawFont>
#include <cstdint>
#include <string>
#include <vector>

namespace impaginatore::host::pdf {

// A face's font program cut down by HarfBuzz's subsetter to the glyphs a job drew, their
// components and .notdef (drawn for characters no face has), without hinting. The subsetter is
// given only the tables a PDF font program needs, so nothing of the face's layout tables is kept
// or followed.
struct SubsetProgram {
    // Empty when the subsetter refused the face's tables.
    std::string data;
    // oldToNew[g] is the subset's id for the face's glyph g, for every g the job drew.
    std::vector<uint32_t> oldToNew;
};

// A TrueType program (glyf outlines): the whole font file, its glyphs renumbered from 0.
SubsetProgram SubsetTrueType(const QRawFont& face, const std::vector<bool>& used);

// A CFF program: the 'CFF ' table alone, as a PDF embeds it. With `keepGlyphIds` every glyph
// keeps its id (the others are left empty), for programs whose glyphs a PDF addresses by id; a
// CID-keyed program keeps its glyphs' CIDs either way.
SubsetProgram SubsetCff(const QRawFont& face, const std::vector<bool>& used, bool keepGlyphIds);

}  // namespace impaginatore::host::pdf
