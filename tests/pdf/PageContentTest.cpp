// A page's text runs made into text operators: where the glyph spacing is adjusted, how the
// adjustment is rounded and written, and how glyph codes go into the strings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/PageContent.h"

namespace impaginatore::testing {
namespace {

using host::pdf::ByteBuffer;
using host::pdf::PageContent;
using namespace std::string_literals;

struct Placed {
    double x;
    int32_t width;
    uint16_t code;
    bool space;
};

// The content stream of one run of `placed` glyphs on the baseline 10 twips down.
std::string Rendered(double twipsPerUnit, bool exact, const std::vector<Placed>& placed) {
    PageContent content;
    content.Bytes() = "BT\n";
    PageContent::Glyph* glyphs = content.AddRun(twipsPerUnit, false, exact, placed.size());
    for (const Placed& glyph : placed) {
        glyphs->x = glyph.x;
        glyphs->y = 10;
        glyphs->width = glyph.width;
        glyphs->code = glyph.code;
        glyphs->space = glyph.space;
        ++glyphs;
    }
    content.Bytes() += "ET\n";
    ByteBuffer out;
    content.Render(out);
    return std::string(out.View());
}

TEST(PageContent, AdjustmentsAreWholeTenthsRoundedHalfAwayFromZero) {
    struct Row {
        const char* why;
        double gap;  // in twips, from where the widths put the middle glyph
        bool exact;
        bool afterSpace;  // the middle glyph begins a word
        std::string adjustment;  // between the first glyph's string and the middle one's
    };
    // A quarter of a twip a thousandth of the font size, and gaps of a few binary places: -40
    // times a gap, the adjustment in tenths, comes out exact, halves among them.
    const std::vector<Row> rows = {
        {"a gap within the tolerance of an edge is left", 0.005, true, false, ""},
        {"two tenths and a half round up", -0.0625, true, false, ")0.3("},
        {"minus two tenths and a half round down", 0.0625, true, false, ")-0.3("},
        {"seven tenths and a half", -0.1875, true, false, ")0.8("},
        {"less than half a tenth below zero is no adjustment", 0.01171875, true, false, ""},
        {"less than half a tenth above zero is no adjustment", -0.01171875, true, false, ""},
        {"more than half a tenth below zero is minus a tenth", 0.015625, true, false, ")-0.1("},
        {"whole units lose their decimal", -2.5, true, false, ")10("},
        {"a large pull back, beyond the most a glyph moves forward", 25, true, false, ")-100("},
        {"tens of units with a tenth", -12.34375, true, false, ")49.4("},
        {"a gap beyond any page is written as zero", -1e300, true, false, ")0("},
        {"the most a justified line's glyph moves back", -249.975, true, false, ")999.9("},
        {"a thousand units back, beyond that", -250, true, false, ")1000("},
        {"the most a glyph moves forward", 24.975, true, false, ")-99.9("},
        {"the largest count of tenths rounded from the product", -53687091.175, true, false,
         ")214748364.7("},
        {"2^31 tenths, rounded from the quotient", -53687091.2, true, false, ")214748364.8("},
        {"inside a word, a gap below visibility is left", 0.125, false, false, ""},
        {"inside a word, a visible gap is adjusted", 0.25, false, false, ")-1("},
        {"at the edge of a word, a small gap is adjusted", 0.125, false, true, ")-0.5("},
        {"at the edge of a word, a gap within the tolerance is left", -0.0078125, false, true,
         ""},
        {"at the edge of a word, a gap of less than half a tenth is left", 0.01171875, false,
         true, ""},
    };
    for (const Row& row : rows) {
        // An exact run adjusts every glyph as the edge of a word: the same at either.
        for (const bool afterSpace : {row.afterSpace, row.afterSpace || row.exact}) {
            SCOPED_TRACE(std::string(row.why) + (afterSpace ? ", after a space" : ""));
            const std::string rendered =
                Rendered(0.25, row.exact,
                         {{100, 400, 'A', false},
                          {200 + row.gap, 40, afterSpace ? uint16_t{' '} : uint16_t{'B'},
                           afterSpace},
                          {210, 40, 'C', false}});
            const std::string middle = afterSpace ? "\0 "s : "\0B"s;
            const std::string expected =
                "BT\n1 0 0 1 100 -10 Tm[(\0A"s + row.adjustment + middle;
            EXPECT_EQ(expected, rendered.substr(0, expected.size())) << rendered;
        }
    }
}

// At a small size a gap within a tolerance is still many tenths of the font's thousandths:
// whether a glyph is adjusted is the tolerance's to say, not the rounding's.
TEST(PageContent, GlyphsWithinTheirToleranceAreLeftAtAnySize) {
    struct Row {
        const char* why;
        double gap;  // in twips; 640 tenths a twip at 1/64 twip a thousandth of the font size
        bool afterSpace;
        std::string adjustment;
    };
    const std::vector<Row> rows = {
        {"at the edge of a word, within its tolerance", 0.0078125, true, ""},
        {"at the edge of a word, within its tolerance the other way", -0.0078125, true, ""},
        {"at the edge of a word, beyond its tolerance", 0.009765625, true, ")-0.6("},
        {"inside a word, within its tolerance", 0.15625, false, ""},
        {"at the edge of a word, the same gap", 0.15625, true, ")-10("},
        {"inside a word, beyond its tolerance", -0.25, false, ")16("},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const std::string rendered =
            Rendered(1.0 / 64, false,
                     {{100, 400, 'A', false},
                      {106.25 + row.gap, 40, row.afterSpace ? uint16_t{' '} : uint16_t{'B'},
                       row.afterSpace},
                      {200, 40, 'C', false}});
        const std::string middle = row.afterSpace ? "\0 "s : "\0B"s;
        const std::string expected = "BT\n1 0 0 1 100 -10 Tm[(\0A"s + row.adjustment + middle;
        EXPECT_EQ(expected, rendered.substr(0, expected.size())) << rendered;
    }
}

TEST(PageContent, CodesAreEscapedInTheirStrings) {
    struct Row {
        const char* why;
        uint16_t code;
        std::string written;
    };
    const std::vector<Row> rows = {
        {"plain bytes as they are", 0x4142, "AB"},
        {"a zero byte as it is", 0x0041, "\0A"s},
        {"an opening bracket", 0x2800, "\\(\0"s},
        {"a closing bracket", 0x0029, "\0\\)"s},
        {"the escape itself, twice", 0x5C5C, "\\\\\\\\"},
        {"a carriage return, which readers take for a line end", 0x0D0A, "\\r\n"},
        {"both bytes high", 0xFFFE, "\xFF\xFE"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ("BT\n1 0 0 1 0 -10 Tm[("s + row.written + ")]TJ\nET\n",
                  Rendered(0.25, true, {{0, 100, row.code, false}}));
    }
}

}  // namespace
}  // namespace impaginatore::testing
