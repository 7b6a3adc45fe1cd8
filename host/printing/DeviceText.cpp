/*
 * Converts UTF-32 text to UTF-16 in one pass, testing for control characters first and invalid
 * values second, so that only Unicode scalars reach the surrogate split.
 */
#include "host/printing/DeviceText.h"

namespace impaginatore::host {

namespace {
bool IsControlOrSeparator(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
}
bool IsScalarValue(char32_t c) {
    return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}
}  // namespace

QString DeviceText(std::u32string_view text) {
    QString out;
    // Room for one unit per character; one above U+FFFF takes two (U+1F600 becomes D83D DE00).
    out.reserve(static_cast<qsizetype>(text.size()));
    for (char32_t c : text) {
        if (IsControlOrSeparator(c)) {
            out += QChar(u' ');
        } else if (!IsScalarValue(c)) {
            out += QChar(QChar::ReplacementCharacter);
        } else if (QChar::requiresSurrogates(c)) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
        } else {
            out += QChar(static_cast<char16_t>(c));
        }
    }
    return out;
}

}  // namespace impaginatore::host
