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
        {"a large pull back", 25, true, false, ")-100("},
        {"tens of units with a tenth", -12.34375, true, false, ")49.4("},
        {"inside a word, a gap below visibility is left", 0.125, false, false, ""},
        {"inside a word, a visible gap is adjusted", 0.25, false, false, ")-1("},
        {"at the edge of a word, a small gap is adjusted", 0.125, false, true, ")-0.5("},
        {"a gap beyond any page is written as zero", -1e300, true, false, ")0("},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const std::string rendered =
            Rendered(0.25, row.exact,
                     {{100, 400, 'A', false},
                      {200 + row.gap, 40, row.afterSpace ? uint16_t{' '} : uint16_t{'B'},
                       row.afterSpace},
                      {210, 40, 'C', false}});
        const std::string middle = row.afterSpace ? "\0 "s : "\0B"s;
        const std::string expected =
            "BT\n1 0 0 1 100 -10 Tm[(\0A"s + row.adjustment + middle;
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
