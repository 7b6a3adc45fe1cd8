#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/PdfWriter.h"

namespace impaginatore::host::pdf {

// A job's font for text drawn invisibly over glyphs that cannot carry it themselves (a glyph
// drawn for characters in another order or number, a box for a character no face has): its
// glyphs are empty and of one advance, and its codes stand for characters, given out as they
// are first drawn. Readers of the PDF take the text from it in the order and at the places
// drawn.
class TextLayerFont {
  public:
    // Every glyph's advance, in thousandths of the font size.
    static constexpr int kAdvance = 500;

    // `number` names the font in the pages' resources (/T<number>); `objectId` is reserved.
    TextLayerFont(int number, int objectId);

    const std::string& ResourceName() const { return resourceName_; }
    int ObjectId() const { return objectId_; }

    // The code for `c`; past the 65,535th character of a job, 0, which copies as nothing.
    uint16_t Code(char32_t c);

    // Writes the font's objects; the Type0 font under ObjectId().
    void Write(PdfWriter& writer) const;

  private:
    std::string resourceName_;
    int objectId_;
    std::unordered_map<char32_t, uint16_t> codes_;
    std::vector<char32_t> characters_;  // of code i + 1
};

}  // namespace impaginatore::host::pdf
