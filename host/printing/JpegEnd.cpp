#include "host/printing/JpegEnd.h"

#include <cstdint>

namespace impaginatore::host {

namespace {
// Markers (the byte after 0xFF).
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;

uint8_t At(std::string_view bytes, size_t at) {
    return static_cast<uint8_t>(bytes[at]);
}

bool IsRestart(uint8_t marker) {
    return marker >= 0xD0 && marker <= 0xD7;
}
}  // namespace

bool JpegReachesEnd(std::string_view file) {
    if (file.size() < 4 || At(file, 0) != 0xFF || At(file, 1) != kStartOfImage)
        return false;
    size_t at = 2;
    for (;;) {
        // libjpeg skips stray bytes before a marker (with a warning): so does this.
        while (at < file.size() && At(file, at) != 0xFF)
            ++at;
        while (at < file.size() && At(file, at) == 0xFF)
            ++at;  // fill bytes
        if (at >= file.size())
            return false;
        const uint8_t marker = At(file, at++);
        if (marker == kEndOfImage)
            return true;
        if (marker == kStartOfImage)
            return false;  // a second image begins before the first ended
        if (marker == 0x01 || IsRestart(marker))
            continue;  // TEM and RST0-7 have no length
        if (at + 2 > file.size())
            return false;
        const size_t length = (static_cast<size_t>(At(file, at)) << 8) | At(file, at + 1);
        if (length < 2 || at + length > file.size())
            return false;
        at += length;
        if (marker != kStartOfScan)
            continue;
        // The scan's coded data: 0xFF there is a stuffed 0xFF when 0x00 follows, a restart
        // marker or fill byte, or else the marker that ends the data.
        for (;;) {
            while (at < file.size() && At(file, at) != 0xFF)
                ++at;
            size_t next = at + 1;
            while (next < file.size() && At(file, next) == 0xFF)
                ++next;
            if (next >= file.size())
                return false;
            if (At(file, next) != 0x00 && !IsRestart(At(file, next)))
                break;  // `at` starts a marker
            at = next + 1;
        }
    }
}

}  // namespace impaginatore::host
