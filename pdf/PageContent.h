#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace impaginatore::host::pdf {

// Bytes grown without being cleared first: the room for a page's text is taken at its upper
// bound and trimmed to what was written, so clearing it would cost more than writing it.
class ByteBuffer {
  public:
    // Room for `count` more bytes after what the buffer holds, as a place to write them.
    char* Room(size_t count);
    // Makes the buffer end at `end`, which Room gave or lies within what it holds.
    void EndAt(const char* end) { size_ = static_cast<size_t>(end - data_.get()); }
    void Append(std::string_view bytes);
    void Clear() { size_ = 0; }
    // Gives back the room, and what it holds, when it is more than `keep` bytes (after a
    // picture or a font).
    void Trim(size_t keep);
    std::string_view View() const { return {data_.get(), size_}; }

  private:
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// A page's content as the job draws it, waiting to become its content stream: the operators
// written as they came, except the text runs, which are kept as plain glyph data (codes, widths
// and positions) and made into text operators only by Render. Render reads the record alone, no
// font or other state of the job, so any thread may turn a page into its stream while the next
// is drawn.
class PageContent {
  public:
    // The operators written so far; text runs go between them through AddRun.
    std::string& Bytes() { return bytes_; }

    // A glyph of a text run: its origin in twips (y downwards), the code that draws it, its
    // width in thousandths of the font size, and whether it is the font's space.
    struct Glyph {
        Glyph() {}  // left unset: AddRun's caller sets every glyph
        double x;
        double y;
        int32_t width;
        uint16_t code;
        bool space;
    };

    // Adds a text run of `count` glyphs at this point of Bytes(), and gives the place where the
    // caller sets them: glyphs of one font at one size, `twipsPerUnit` twips a thousandth of the
    // font size. The run's glyph spacing is adjusted wherever it differs from the glyphs' widths:
    // at every glyph when `exact`, else at the edges of words (next to a space glyph) and
    // wherever the difference grows visible.
    Glyph* AddRun(double twipsPerUnit, bool slant, bool exact, size_t count);
    // Takes back the run added last, as if it had never been added; the caller takes back the
    // bytes it wrote since.
    void DropLastRun() {
        glyphs_.resize(runs_.back().firstGlyph);
        runs_.pop_back();
    }

    void Clear();
    void Swap(PageContent& other) noexcept;

    // The content stream: the operators with each text run written where it was added, as text
    // matrices and TJ arrays.
    void Render(ByteBuffer& out) const;

  private:
    struct Run {
        size_t bytesBefore;  // where it stands in bytes_
        size_t firstGlyph;
        size_t glyphCount;
        double twipsPerUnit;
        bool slant;
        bool exact;
    };
    void RenderRun(const Run& run, ByteBuffer& out) const;

    std::string bytes_;
    std::vector<Run> runs_;
    std::vector<Glyph> glyphs_;
};

}  // namespace impaginatore::host::pdf
