// The table of glyph adjustments the page content reads in place of a division and a
// formatting: every entry against the division and the formatting it stands for.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pdf/Adjustments.h"
#include "pdf/PdfWriter.h"

namespace impaginatore::testing {
namespace {

using host::pdf::kAdjustments;
using host::pdf::kFewestTabledTenths;
using host::pdf::kMostTabledTenths;

TEST(Adjustments, EveryEntryIsTheDivisionAndTheTextItStandsFor) {
    ASSERT_EQ(static_cast<size_t>(kMostTabledTenths - kFewestTabledTenths + 1),
              kAdjustments.size());
    // Read at run time, so that the divisions below are made by the processor, as the page
    // content made them before it had the table.
    volatile double ten = 10;
    for (int64_t tenths = kFewestTabledTenths; tenths <= kMostTabledTenths; ++tenths) {
        const host::pdf::Adjustment& entry =
            kAdjustments[static_cast<size_t>(tenths - kFewestTabledTenths)];
        const double units = static_cast<double>(tenths) / ten;
        ASSERT_EQ(0, std::memcmp(&units, &entry.units, sizeof units))
            << tenths << " tenths: " << std::hexfloat << entry.units << " for " << units;
        std::string written;
        if (tenths != 0) {
            char digits[host::pdf::kMaxNumberChars];
            written = ")" + std::string(digits, host::pdf::FormatTenths(digits, tenths)) + "(";
        }
        ASSERT_EQ(written, std::string(entry.text, entry.length)) << tenths << " tenths";
        ASSERT_LE(entry.length, sizeof entry.text);
    }
}

}  // namespace
}  // namespace impaginatore::testing
