#include "pdf/JpegHeader.h"

#include <cstdint>

namespace impaginatore::host::pdf {

namespace {
// Markers (the byte after 0xFF).
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kJfif = 0xE0;   // APP0
constexpr uint8_t kAdobe = 0xEE;  // APP14
constexpr uint8_t kBaseline = 0xC0;
constexpr uint8_t kProgressive = 0xC2;

int U8(std::string_view bytes, size_t at) {
    return static_cast<uint8_t>(bytes[at]);
}

int U16(std::string_view bytes, size_t at) {
    return (U8(bytes, at) << 8) | U8(bytes, at + 1);
}

bool IsLengthless(int marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);  // TEM, RST0-7
}

// The start of a frame of a process other than Huffman-coded DCT (C0-C2): lossless,
// hierarchical or arithmetic-coded; and the hierarchical markers DHP and EXP. C4 (DHT),
// C8 (reserved) and CC (DAC) are not frames.
bool IsOtherProcess(int marker) {
    return (marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) ||
           marker == 0xDE || marker == 0xDF;
}
}  // namespace

std::optional<JpegHeader> ReadJpegHeader(std::string_view file) {
    // A file cut short decodes to grey from where its data stops, in each reader its own way.
    if (file.size() < 4 || U16(file, 0) != (0xFF00 | kStartOfImage) ||
        U16(file, file.size() - 2) != (0xFF00 | kEndOfImage)) {
        return std::nullopt;
    }
    std::optional<JpegHeader> header;
    int ids[3] = {};
    int precision = 0;
    bool jfif = false;
    int adobeTransform = -1;  // none seen
    size_t at = 2;
    for (;;) {
        if (at >= file.size() || U8(file, at) != 0xFF)
            return std::nullopt;
        while (at < file.size() && U8(file, at) == 0xFF)
            ++at;  // fill bytes
        if (at >= file.size())
            return std::nullopt;
        const int marker = U8(file, at++);
        if (IsLengthless(marker))
            continue;
        if (marker == kStartOfImage || marker == kEndOfImage || IsOtherProcess(marker))
            return std::nullopt;
        if (at + 2 > file.size())
            return std::nullopt;
        const size_t length = static_cast<size_t>(U16(file, at));
        if (length < 2 || at + length > file.size())
            return std::nullopt;
        const std::string_view segment = file.substr(at + 2, length - 2);
        at += length;
        if (marker == kStartOfScan)
            break;  // the frame's markers come before its first scan
        if (marker == kJfif && segment.size() >= 14 &&
            segment.starts_with(std::string_view("JFIF\0", 5))) {
            jfif = true;
        } else if (marker == kAdobe && segment.size() >= 12 && segment.starts_with("Adobe")) {
            adobeTransform = U8(segment, 11);
        } else if (marker >= kBaseline && marker <= kProgressive) {
            if (header || segment.size() < 6)
                return std::nullopt;
            header.emplace();
            precision = U8(segment, 0);
            header->height = U16(segment, 1);
            header->width = U16(segment, 3);
            header->components = U8(segment, 5);
            if (header->components != 1 && header->components != 3)
                return std::nullopt;
            if (segment.size() < 6 + 3 * static_cast<size_t>(header->components))
                return std::nullopt;
            for (int c = 0; c < header->components; ++c)
                ids[c] = U8(segment, 6 + 3 * static_cast<size_t>(c));
        }
    }
    // A height of 0 is given later (DNL), which not every reader takes.
    if (!header || precision != 8 || header->width == 0 || header->height == 0)
        return std::nullopt;
    if (header->components == 3) {
        // As libjpeg decides, and as a PDF reader does when the Adobe marker is there: a JFIF
        // file is YCbCr; else Adobe's transform says; else components named R, G, B are RGB
        // and any others YCbCr.
        if (jfif && adobeTransform >= 0 && adobeTransform != 1)
            return std::nullopt;  // libjpeg goes by JFIF, PDF readers by Adobe
        if (!jfif && adobeTransform > 1)
            return std::nullopt;
        header->rgb = !jfif && (adobeTransform == 0 || (adobeTransform < 0 && ids[0] == 'R' &&
                                                        ids[1] == 'G' && ids[2] == 'B'));
    }
    return header;
}

}  // namespace impaginatore::host::pdf
