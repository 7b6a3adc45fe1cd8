#pragma once

// Turns a fuzzer's bytes into one print case: the engine's settings, the surface's size and
// character widths, and a text. The first kHeaderSize bytes choose the settings (a missing byte
// reads as 0); every later byte adds one symbol, or a run of it, to the text. Each byte picks
// either an ordinary value or, from its top range, one of the values where arithmetic and
// comparisons are most fragile: zero, halves, exactly one unit, values near the integer limits,
// huge, infinite and NaN margins.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/Impaginatore.h"
#include "tests/support/LineCollector.h"

namespace impaginatore::fuzzing {

// The symbols a text is made of. The space, CR and LF are the ones the layout treats specially;
// the others are letters of distinct widths, one outside the table of narrow characters.
inline constexpr std::array<char32_t, 9> kSymbols = {U'a',  U'b', U'm', U' ',     U'\r',
                                                     U'\n', U'W', U'i', U'\u00E9'};

// Bounds the work of one case: the wrap measures prefixes, so a case costs about the square of
// its longest line. Longer texts find nothing new and slow every run.
inline constexpr std::size_t kMaxTextLength = 1024;

struct FuzzCase {
    std::array<float, 4> margins{};  // left, right, top, down, in the unit scalaMargini
    int32_t scalaMargini = 1;
    int32_t align = 0;
    int32_t interlinea = 1;
    bool doNotJustifyLastLine = true;
    float surfaceWidth = 0;
    float surfaceHeight = 0;
    float lineHeight = 0;
    std::array<float, kSymbols.size()> widths{};  // per symbol, same order
    uint8_t seed = 0;                             // free for the target: start positions, flags
    std::u32string text;
};

inline constexpr std::size_t kHeaderSize = 11 + kSymbols.size() + 1;

namespace detail {

template <typename T, std::size_t N>
T Pick(const std::array<T, N>& table, uint8_t byte) {
    return table[byte % N];
}

inline float Margin(uint8_t b) {
    constexpr float kMax = std::numeric_limits<float>::max();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    static constexpr std::array<float, 24> kSpecial = {
        0.0f,    -0.0f,    0.5f,     1.5f,   2.5f,         -1.0f,
        -0.5f,   1e6f,     -1e6f,    1e9f,   -1e9f,        2.2e9f,
        -2.2e9f, kMax,     -kMax,    kInf,   -kInf,        std::numeric_limits<float>::quiet_NaN(),
        1e-30f,  32767.0f, 32768.0f, -32769, 2147483520.f, -2147483648.f};
    if (b < 128)
        return static_cast<float>(b - 64) / 4.0f;  // -16 .. 15.75, quarters give halves to round
    if (b < 192)
        return static_cast<float>(b - 128) * 40.0f;
    return Pick(kSpecial, static_cast<uint8_t>(b - 192));
}

inline int32_t ScalaMargini(uint8_t b) {
    static constexpr std::array<int32_t, 6> kUnits = {1, 2, 4, 5, 6, 7};
    static constexpr std::array<int32_t, 8> kOthers = {0,
                                                       3,
                                                       8,
                                                       -1,
                                                       1000,
                                                       std::numeric_limits<int32_t>::min(),
                                                       std::numeric_limits<int32_t>::max(),
                                                       255};
    return b < 192 ? Pick(kUnits, b) : Pick(kOthers, static_cast<uint8_t>(b - 192));
}

inline int32_t Align(uint8_t b) {
    static constexpr std::array<int32_t, 8> kOthers = {-1,
                                                       4,
                                                       5,
                                                       255,
                                                       -255,
                                                       std::numeric_limits<int32_t>::min(),
                                                       std::numeric_limits<int32_t>::max(),
                                                       100};
    return b < 200 ? b % 4 : Pick(kOthers, static_cast<uint8_t>(b - 200));
}

inline float SurfaceWidth(uint8_t b) {
    static constexpr std::array<float, 10> kSpecial = {0,     1,   59,  60,   61,
                                                       11906, 1e6, 1e9, 3e9f, 1e30f};
    return b < 200 ? 200.0f + static_cast<float>(b) * 60.0f
                   : Pick(kSpecial, static_cast<uint8_t>(b - 200));
}

inline float SurfaceHeight(uint8_t b) {
    static constexpr std::array<float, 8> kSpecial = {0, 1, 23, 24, 16838, 1e6, 1e9, 1e30f};
    return b < 200 ? 240.0f + static_cast<float>(b) * 100.0f
                   : Pick(kSpecial, static_cast<uint8_t>(b - 200));
}

inline float LineHeight(uint8_t b) {
    static constexpr std::array<float, 9> kSpecial = {0,     0.49f, 0.5f, 0.51f, 1.5f,
                                                      23.5f, 240,   1e5f, 1e9f};
    return b < 200 ? static_cast<float>(b) * 2.0f : Pick(kSpecial, static_cast<uint8_t>(b - 200));
}

inline float CharWidth(uint8_t b) {
    static constexpr std::array<float, 8> kSpecial = {0, 0.5f, 1, 1e4f, 1e6f, 1e9f, 1e20f, 1e30f};
    return b < 200 ? static_cast<float>(b) * 2.5f : Pick(kSpecial, static_cast<uint8_t>(b - 200));
}

// How many times a text byte repeats its symbol: mostly once, from the top of the range in
// runs long enough for words and runs of spaces wider than any line.
inline std::size_t Repeat(uint8_t b) {
    static constexpr std::array<std::size_t, 4> kRuns = {2, 5, 17, 300};
    const int high = b >> 4;
    return high < 12 ? 1 : kRuns[static_cast<std::size_t>(high - 12)];
}

}  // namespace detail

// Low four bits of a text byte: the symbol (three codes give a CR LF); high four bits: the run.
inline void AppendSymbols(std::u32string& text, uint8_t b) {
    static constexpr std::array<int, 16> kCode = {0, 0, 0, 1, 2, 3, 3, 4, 5, -1, -1, 6, 7, 8, 3, 0};
    const int code = kCode[b & 0x0F];
    for (std::size_t n = detail::Repeat(b); n > 0 && text.size() < kMaxTextLength; --n) {
        if (code < 0)
            text += U"\r\n";
        else
            text += kSymbols[static_cast<std::size_t>(code)];
    }
}

inline FuzzCase Decode(const uint8_t* data, std::size_t size) {
    const auto byte = [&](std::size_t i) -> uint8_t { return i < size ? data[i] : 0; };
    FuzzCase c;
    for (std::size_t m = 0; m < 4; ++m)
        c.margins[m] = detail::Margin(byte(m));
    c.scalaMargini = detail::ScalaMargini(byte(4));
    c.align = detail::Align(byte(5));
    c.interlinea = byte(6) % 6 - 1;  // -1 .. 4
    c.doNotJustifyLastLine = (byte(7) & 1) == 0;
    c.surfaceWidth = detail::SurfaceWidth(byte(8));
    c.surfaceHeight = detail::SurfaceHeight(byte(9));
    c.lineHeight = detail::LineHeight(byte(10));
    for (std::size_t s = 0; s < kSymbols.size(); ++s)
        c.widths[s] = detail::CharWidth(byte(11 + s));
    c.seed = byte(11 + kSymbols.size());
    for (std::size_t i = kHeaderSize; i < size && c.text.size() < kMaxTextLength; ++i)
        AppendSymbols(c.text, data[i]);
    if (c.text.size() > kMaxTextLength)
        c.text.resize(kMaxTextLength);  // a CR LF may have gone one over
    return c;
}

// The case's settings on an engine.
inline void Apply(const FuzzCase& c, Impaginatore& engine) {
    engine.LeftMargin = c.margins[0];
    engine.RightMargin = c.margins[1];
    engine.TopMargin = c.margins[2];
    engine.DownMargin = c.margins[3];
    engine.ScalaMargini = c.scalaMargini;
    engine.Align = c.align;
    engine.Interlinea = c.interlinea;
    engine.DoNotGiustifyLastLine = c.doNotJustifyLastLine;
}

// The case's size, line height and widths on a lean surface.
inline void Apply(const FuzzCase& c, testing::LineCollector& surface) {
    surface.SetScaleSize(c.surfaceWidth, c.surfaceHeight);
    surface.SetLineHeight(c.lineHeight);
    for (std::size_t s = 0; s < kSymbols.size(); ++s)
        surface.SetCharWidth(kSymbols[s], c.widths[s]);
}

// Whether converting the case's margins to whole twips overflows, as the engine converts them
// (a NaN or infinite margin included). Top is skipped when the call continues below.
inline bool MarginOverflows(const FuzzCase& c, bool continueBelow = false) {
    double factor = 0;
    switch (c.scalaMargini) {
        case 1:
            factor = 1.0;
            break;
        case 2:
            factor = 20.0;
            break;
        case 4:
            factor = 120.0;
            break;
        case 5:
            factor = 1440.0;
            break;
        case 6:
            factor = 56.7;
            break;
        case 7:
            factor = 567.0;
            break;
        default:
            factor = 0.0;
            break;
    }
    for (std::size_t m = 0; m < 4; ++m) {
        if (m == 2 && continueBelow)
            continue;
        const double twips = std::nearbyint(static_cast<double>(c.margins[m]) * factor);
        if (!(twips >= std::numeric_limits<int32_t>::min() &&
              twips <= std::numeric_limits<int32_t>::max()))
            return true;
    }
    return false;
}

}  // namespace impaginatore::fuzzing
