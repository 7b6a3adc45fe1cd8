#include "decoding/SystemCodePage.h"

namespace impaginatore {

char32_t Windows1252(unsigned char byte) {
    // 0x80 to 0x9F; 0 marks the five bytes the code page leaves undefined.
    static constexpr char32_t kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (byte >= 0x80 && byte < 0xA0 && kHigh[byte - 0x80] != 0)
        return kHigh[byte - 0x80];
    return byte;  // ASCII, the undefined five, and Latin-1 from 0xA0 on
}

}  // namespace impaginatore
