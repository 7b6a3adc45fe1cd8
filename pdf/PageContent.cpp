#include "pdf/PageContent.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "pdf/PdfWriter.h"

namespace impaginatore::host::pdf {

namespace {
// A glyph that lands within this distance (twips) of where the font's widths put it is left
// there. Text extractors read a word's edges from its first glyph's position and its last
// glyph's position and width, so those glyphs are held within 1/2500 of a point (adjustments
// are written to a tenth of a thousandth of the font size); the glyphs inside a word within
// 1/100 of a point, a tenth of a pixel at 720 dpi, which keeps most adjustments out.
constexpr double kEdgeTolerance = 0.008;
constexpr double kInsideTolerance = 0.2;
// The most a segment of text writes around its glyphs (its text matrix, the brackets), and per
// glyph (its code's two bytes, escaped, and an adjustment before it).
constexpr size_t kSegmentRoom = 32 + 2 * kMaxNumberChars;
constexpr size_t kGlyphRoom = 6 + kMaxNumberChars;

char* Put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// A glyph's code in a literal string, its two bytes as they are: a third smaller than hex
// digits, and it compresses better. The string's delimiters and escape are escaped, and so is a
// carriage return, which readers would take for a line end.
char* PutCode(char* at, uint16_t code) {
    for (const auto byte : {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}) {
        if (byte == '(' || byte == ')' || byte == '\\' || byte == '\r') {
            *at++ = '\\';
            *at++ = byte == '\r' ? 'r' : byte;
        } else {
            *at++ = byte;
        }
    }
    return at;
}
}  // namespace

char* ByteBuffer::Room(size_t count) {
    if (capacity_ - size_ < count) {
        const size_t capacity = std::max(size_ + count, capacity_ * 2);
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (size_ > 0)
            std::memcpy(grown.get(), data_.get(), size_);
        data_ = std::move(grown);
        capacity_ = capacity;
    }
    return data_.get() + size_;
}

void ByteBuffer::Append(std::string_view bytes) {
    char* at = Room(bytes.size());
    if (!bytes.empty())
        std::memcpy(at, bytes.data(), bytes.size());
    size_ += bytes.size();
}

void ByteBuffer::Trim(size_t keep) {
    if (capacity_ > keep) {
        data_.reset();
        size_ = 0;
        capacity_ = 0;
    }
}

PageContent::Glyph* PageContent::AddRun(double twipsPerUnit, bool slant, bool exact,
                                        size_t count) {
    const size_t first = glyphs_.size();
    runs_.push_back({bytes_.size(), first, count, twipsPerUnit, slant, exact});
    glyphs_.resize(first + count);
    return glyphs_.data() + first;
}

void PageContent::Clear() {
    bytes_.clear();
    runs_.clear();
    glyphs_.clear();
}

void PageContent::Swap(PageContent& other) noexcept {
    bytes_.swap(other.bytes_);
    runs_.swap(other.runs_);
    glyphs_.swap(other.glyphs_);
}

void PageContent::Render(ByteBuffer& out) const {
    out.Clear();
    size_t written = 0;  // of bytes_
    for (const Run& run : runs_) {
        out.Append(std::string_view(bytes_).substr(written, run.bytesBefore - written));
        written = run.bytesBefore;
        RenderRun(run, out);
    }
    out.Append(std::string_view(bytes_).substr(written));
}

void PageContent::RenderRun(const Run& run, ByteBuffer& out) const {
    const Glyph* glyphs = glyphs_.data() + run.firstGlyph;
    const size_t count = run.glyphCount;
    size_t i = 0;
    while (i < count) {
        // One segment: glyphs on one baseline, from one text position.
        const double y = glyphs[i].y;
        size_t end = i + 1;
        while (end < count && glyphs[end].y == y)
            ++end;
        char* at = out.Room(kSegmentRoom + (end - i) * kGlyphRoom);
        const double startX = glyphs[i].x;
        // An italic drawn from an upright face leans as Qt leans it.
        at = Put(at, run.slant ? std::string_view("1 0 0.3 1 ") : std::string_view("1 0 0 1 "));
        at = FormatNumber(at, startX, 4);
        *at++ = ' ';
        at = FormatNumber(at, -y, 4);  // PDF's y grows upwards
        at = Put(at, " Tm[(");
        double pen = startX;  // where the viewer's pen stands, from the widths written
        for (const size_t first = i; i < end; ++i) {
            const double gap = glyphs[i].x - pen;
            const auto edge = [&] {
                return i + 1 == count || glyphs[i].space || glyphs[i - 1].space ||
                       glyphs[i + 1].space;
            };
            if (i != first && std::abs(gap) > kEdgeTolerance &&
                (run.exact || std::abs(gap) > kInsideTolerance || edge())) {
                // The adjustment is in thousandths of the font size and moves the pen back.
                const double units = std::round(-gap / run.twipsPerUnit * 10) / 10;
                if (units != 0) {
                    *at++ = ')';
                    at = FormatNumber(at, units, 1);
                    *at++ = '(';
                    pen -= units * run.twipsPerUnit;
                }
            }
            at = PutCode(at, glyphs[i].code);
            pen += glyphs[i].width * run.twipsPerUnit;
        }
        at = Put(at, ")]TJ\n");
        out.EndAt(at);
    }
}

}  // namespace impaginatore::host::pdf
