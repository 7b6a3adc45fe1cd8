#pragma once

#include <optional>
#include <string_view>

namespace impaginatore::host::pdf {

// What a PDF needs to know to carry a JPEG file as it is (a /DCTDecode stream).
struct JpegHeader {
    int width = 0;  // pixels
    int height = 0;
    int components = 0;  // 1 (grey) or 3 (colour)
    // Three components stored as RGB rather than YCbCr: the reader must not convert them.
    bool rgb = false;
};

// The header of a JPEG file that every PDF reader decodes to the pixels libjpeg (Qt's JPEG
// reader) gives: 8-bit samples, Huffman coded (baseline, extended or progressive), grey or
// colour in a colour space that the file's markers settle. Nothing for anything else: CMYK,
// arithmetic coding, lossless or hierarchical files, a colour transform of Adobe's other than
// none or YCbCr, markers that contradict each other, a file cut short or not a JPEG.
std::optional<JpegHeader> ReadJpegHeader(std::string_view file);

}  // namespace impaginatore::host::pdf
