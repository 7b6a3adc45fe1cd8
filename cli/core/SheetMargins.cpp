/*
 * Each side's margin is converted to twips, has the printer's border subtracted and is held at
 * zero, so the options handed on carry all four margins in a single unit. A side that falls short
 * of its border is also recorded, in the unit the margin was given in. The warning text is built
 * later from such a record alone, without converting anything again.
 */
#include "cli/core/SheetMargins.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "cli/core/Failure.h"
#include "engine/MarginTwips.h"
#include "surface/HostError.h"
#include "surface/ScaleCodes.h"

namespace impaginatore::cli {

namespace {

// A number as the user would write it: at most two decimals, no trailing zeros, a dot whatever
// the locale.
std::string Decimal(double value) {
    char text[64];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    std::string written = error == std::errc() ? std::string(text, end) : std::string("?");
    // "2.00" becomes "2." and then "2", while "0.50" becomes "0.5". The "?" of a failed conversion
    // has no dot and is left alone.
    if (written.find('.') != std::string::npos) {
        written.erase(written.find_last_not_of('0') + 1);
        if (written.back() == '.')
            written.pop_back();
    }
    // A tiny negative such as -0.001 rounds to "-0.00" and is trimmed to "-0".
    return written == "-0" ? "0" : written;
}

std::string UnitName(int32_t unit) {
    switch (unit) {
        case kTwips:
            return "twips";
        case kPoints:
            return "pt";
        case kCharacters:
            return "characters";
        case kInches:
            return "in";
        case kMillimetres:
            return "mm";
        default:
            return "cm";
    }
}

}  // namespace

PrintableMargins InsidePrintableArea(const Options& options, const SheetBorder& border) {
    struct Side {
        const char* name;
        const std::optional<float>& given;
        float border;  // twips
        Axis axis;
        std::optional<float> Options::*field;
    };
    const Side sides[] = {
        {"left", options.left, border.left, Axis::Horizontal, &Options::left},
        {"right", options.right, border.right, Axis::Horizontal, &Options::right},
        {"top", options.top, border.top, Axis::Vertical, &Options::top},
        {"bottom", options.bottom, border.bottom, Axis::Vertical, &Options::bottom},
    };
    PrintableMargins result{options, {}};
    // Only the copy changes unit; the loop still reads the caller's unit from `options`.
    result.options.unit = kTwips;
    for (const Side& side : sides) {
        const int32_t unit = side.given ? options.unit : kCentimetres;
        const float margin = side.given.value_or(kDefaultMarginCentimetres);
        float twips = 0;
        try {
            twips = MarginInTwips(margin, unit, side.axis);
        } catch (const HostError& error) {
            if (error.Code() == ErrorCode::Overflow)
                throw Failure("--margins: a margin is too large for its unit");
            throw;
        }
        // A margin equal to the border gives 0 without being listed. With a border of 240 twips,
        // 15 pt (300 twips) leaves 60, while 5 pt (100 twips) gives 0 and is listed with a border
        // of 12 pt.
        if (twips < side.border) {
            const double perUnit = TwipsPerUnit(unit, side.axis, kTwipsPerInch);
            result.raised.push_back({side.name, margin, side.border / perUnit, unit});
        }
        result.options.*side.field = std::max(twips - side.border, 0.0f);
    }
    return result;
}

std::string RaisedMarginWarning(const RaisedMargin& raised, const std::string& printer) {
    const std::string unit = " " + UnitName(raised.unit);
    const std::string border = Decimal(raised.border) + unit;
    return "the " + raised.side + " margin (" + Decimal(raised.margin) + unit +
           ") is inside the unprintable border of printer \"" + printer + "\" (" + border +
           "): printing from " + border;
}

}  // namespace impaginatore::cli
