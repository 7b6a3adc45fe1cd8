#include "pdf/PageContent.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "pdf/Adjustments.h"
#include "pdf/PdfWriter.h"
#include "pdf/Rounding.h"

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
// Adjustments of fewer tenths than this are rounded and written as whole tenths, exactly as
// std::round and FormatNumber would; the rest (far beyond a page, or not numbers) by those.
constexpr double kMostTenths = 1e13;
constexpr int64_t kBeyond = INT64_MIN;  // stands for an adjustment of kMostTenths or more

char* Put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// The bytes that a literal string escapes: its delimiters, its escape, and a carriage return,
// which readers would take for a line end.
constexpr auto kEscaped = [] {
    std::array<bool, 256> escaped{};
    for (const unsigned char byte : {'(', ')', '\\', '\r'})
        escaped[byte] = true;
    return escaped;
}();

// A glyph's code in a literal string, its two bytes as they are: a third smaller than hex
// digits, and it compresses better.
char* PutCode(char* at, uint16_t code) {
    const auto high = static_cast<unsigned char>(code >> 8);
    const auto low = static_cast<unsigned char>(code & 0xFF);
    if (!(kEscaped[high] || kEscaped[low])) {
        at[0] = static_cast<char>(high);
        at[1] = static_cast<char>(low);
        return at + 2;
    }
    for (const unsigned char byte : {high, low}) {
        if (kEscaped[byte]) {
            *at++ = '\\';
            *at++ = byte == '\r' ? 'r' : static_cast<char>(byte);
        } else {
            *at++ = static_cast<char>(byte);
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
    const double twipsPerUnit = run.twipsPerUnit;
    const double tenthsPerTwip = 10 / twipsPerUnit;
    // The distance from where the widths put a glyph beyond which it is adjusted: inside a word
    // (index 0) and at the edge of a word or the run (1); at every glyph of an exact run.
    const double tolerances[2] = {run.exact ? kEdgeTolerance : kInsideTolerance, kEdgeTolerance};
    // Whether the table's entry of no adjustment leaves the pen where it is: 0 * twipsPerUnit
    // is +0, and pen - +0 is pen, for a positive, finite unit.
    const bool tabled = twipsPerUnit > 0 && twipsPerUnit < kMostTenths;
    size_t i = 0;
    while (i < count) {
        // One segment: glyphs on one baseline, from one text position. The room is taken for
        // the rest of the run, which is mostly on this baseline.
        const double y = glyphs[i].y;
        char* at = out.Room(kSegmentRoom + (count - i) * kGlyphRoom);
        const double startX = glyphs[i].x;
        // An italic drawn from an upright face leans as Qt leans it.
        at = Put(at, run.slant ? std::string_view("1 0 0.3 1 ") : std::string_view("1 0 0 1 "));
        at = FormatNumber(at, startX, 4);
        *at++ = ' ';
        at = FormatNumber(at, -y, 4);  // PDF's y grows upwards
        at = Put(at, " Tm[(");
        // The segment's first glyph stands where the text matrix puts it.
        at = PutCode(at, glyphs[i].code);
        double pen = startX + glyphs[i].width * twipsPerUnit;  // where the viewer's pen stands
        bool spaceBefore = glyphs[i].space;
        for (++i; i < count && glyphs[i].y == y; ++i) {
            // Whether the glyph begins or ends a word (it or a neighbour is a space), or the run.
            const bool space = glyphs[i].space;
            const bool edge = spaceBefore | space | (i + 1 == count || glyphs[i + 1].space);
            spaceBefore = space;
            const double gap = glyphs[i].x - pen;
            // The adjustment is in thousandths of the font size, written to a tenth, and moves
            // the pen back: -gap / twipsPerUnit * 10 tenths, rounded, which the product by the
            // reciprocal mostly tells without the division.
            const Adjustment* adjustment = nullptr;
            if (edge && tabled) {
                // At the edges of words some 60 % of the glyphs are adjusted, in no order a
                // branch predictor could follow: there the adjustment is read from the table
                // whether or not it is made, the entry of none for a glyph within tolerance.
                // Bitwise operators, not logical ones, keep the compiler from branching on it.
                const bool adjust = std::abs(gap) > kEdgeTolerance;
                int64_t rounded = 0;
                const bool sure = RoundHalfAwayNear(-gap * tenthsPerTwip, rounded);
                const auto index = static_cast<uint64_t>(
                    (rounded & -static_cast<int64_t>(adjust)) - kFewestTabledTenths);
                if ((sure | !adjust) & (index < kAdjustments.size()))
                    adjustment = &kAdjustments[index];
            }
            if (adjustment != nullptr) {
                std::memcpy(at, adjustment->text, sizeof adjustment->text);
                at += adjustment->length;
                pen -= adjustment->units * twipsPerUnit;
            } else if (std::abs(gap) > tolerances[edge]) {
                int64_t rounded;
                double tenths = 0;
                if (!RoundHalfAwayNear(-gap * tenthsPerTwip, rounded)) {
                    tenths = -gap / twipsPerUnit * 10;
                    rounded = std::abs(tenths) < kMostTenths ? RoundHalfAway(tenths) : kBeyond;
                }
                if (rounded != kBeyond) {
                    if (rounded != 0) {
                        *at++ = ')';
                        at = FormatTenths(at, rounded);
                        *at++ = '(';
                        pen -= static_cast<double>(rounded) / 10 * twipsPerUnit;
                    }
                } else if (const double units = std::round(tenths) / 10; units != 0) {
                    // Beyond any page (or not a number): as FormatNumber writes it.
                    *at++ = ')';
                    at = FormatNumber(at, units, 1);
                    *at++ = '(';
                    pen -= units * twipsPerUnit;
                }
            }
            at = PutCode(at, glyphs[i].code);
            pen += glyphs[i].width * twipsPerUnit;
        }
        at = Put(at, ")]TJ\n");
        out.EndAt(at);
    }
}

}  // namespace impaginatore::host::pdf
