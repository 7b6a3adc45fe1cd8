#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace impaginatore::host::pdf {

// A glyph adjustment of a text run, in whole tenths of a thousandth of the font size, as the
// page content uses it: how far it moves the viewer's pen back, in thousandths (the quotient
// `static_cast<double>(tenths) / 10`), and how it stands in a TJ array between the strings on
// either side (")12.5(", the number as FormatTenths writes it; nothing for no adjustment).
struct Adjustment {
    double units;
    char text[7];  // its first `length` bytes; spaces after them, copied but not kept
    uint8_t length;
};

// The adjustments of -99.9 to 999.9 thousandths (what justified lines have), in a table filled
// at compile time by the same division, to the same correctly rounded double, and by the digits
// FormatTenths writes. The page content reads a glyph's move and text from one entry in place
// of a division its pen would wait for and a formatting that branches on the digits.
inline constexpr int64_t kFewestTabledTenths = -999;
inline constexpr int64_t kMostTabledTenths = 9999;

inline constexpr auto kAdjustments = [] {
    std::array<Adjustment, kMostTabledTenths - kFewestTabledTenths + 1> table{};
    for (int64_t tenths = kFewestTabledTenths; tenths <= kMostTabledTenths; ++tenths) {
        Adjustment& entry = table[static_cast<size_t>(tenths - kFewestTabledTenths)];
        entry.units = static_cast<double>(tenths) / 10;
        for (char& byte : entry.text)
            byte = ' ';
        if (tenths == 0)
            continue;
        char digits[8] = {};
        size_t length = 0;
        digits[length++] = ')';
        if (tenths < 0)
            digits[length++] = '-';
        const int64_t magnitude = tenths < 0 ? -tenths : tenths;
        const int64_t whole = magnitude / 10;
        if (whole >= 100)
            digits[length++] = static_cast<char>('0' + whole / 100);
        if (whole >= 10)
            digits[length++] = static_cast<char>('0' + whole / 10 % 10);
        digits[length++] = static_cast<char>('0' + whole % 10);
        if (magnitude % 10 != 0) {
            digits[length++] = '.';
            digits[length++] = static_cast<char>('0' + magnitude % 10);
        }
        digits[length++] = '(';
        for (size_t i = 0; i < length; ++i)
            entry.text[i] = digits[i];
        entry.length = static_cast<uint8_t>(length);
    }
    return table;
}();

}  // namespace impaginatore::host::pdf
