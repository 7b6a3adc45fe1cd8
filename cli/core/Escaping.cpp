/*
 * Copies the text byte by byte, so the bytes of a multibyte UTF-8 character, 0x80 or above, pass
 * through unchanged.
 */
#include "cli/core/Escaping.h"

namespace impaginatore::cli {

std::string WithControlsEscaped(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would otherwise compare below 0x20 and be
        // escaped.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            escaped += c;
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (c == '\t') {
            escaped += "\\t";
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            // High four bits first: byte 0x1B picks digits 1 and 11, giving \x1B.
            escaped += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0x0F]};
        }
    }
    return escaped;
}

}  // namespace impaginatore::cli
