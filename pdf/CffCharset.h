#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace impaginatore::host::pdf {

// How a PDF addresses the glyphs of a CFF font program. In a CID-keyed program (the kind CJK
// faces have) a PDF names glyphs by their CIDs, which the program's charset gives for each glyph
// id; in any other program it names them by glyph id.
struct CffGlyphKeys {
    enum class Kind {
        kGlyphIds,  // not CID-keyed
        kCids,      // CID-keyed: cids[g] is the CID of glyph g
        kDamaged,   // the program cannot be read
    };
    Kind kind = Kind::kDamaged;
    std::vector<uint16_t> cids;
};

// Reads the header, the Top DICT and the charset of the 'CFF ' table `cff`. Never reads past its
// end, whatever it holds.
CffGlyphKeys ReadCffGlyphKeys(const QByteArray& cff);

}  // namespace impaginatore::host::pdf
