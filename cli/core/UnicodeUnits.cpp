/*
 * Recognises a byte order mark and turns UTF-16 or UTF-32 bytes, arriving in pieces of any length,
 * into code points. Decode gathers bytes into whole units and hands each to Unit, which pairs
 * surrogates; a half-filled unit and a waiting high surrogate are kept from one call to the next.
 * Finish must follow the last piece, or an incomplete ending would vanish without a replacement
 * character.
 */
#include "cli/core/UnicodeUnits.h"

namespace impaginatore::cli {

namespace {

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::optional<UnicodeForm> ByteOrderMark(std::string_view bytes) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the NULs: as plain literals this mark would shrink to FF FE and the next
    // one to an empty prefix, which matches everything.
    if (bytes.starts_with("\xFF\xFE\0\0"sv))
        return UnicodeForm::Utf32Le;
    if (bytes.starts_with("\0\0\xFE\xFF"sv))
        return UnicodeForm::Utf32Be;
    if (bytes.starts_with("\xEF\xBB\xBF"sv))
        return UnicodeForm::Utf8;
    if (bytes.starts_with("\xFF\xFE"sv))
        return UnicodeForm::Utf16Le;
    if (bytes.starts_with("\xFE\xFF"sv))
        return UnicodeForm::Utf16Be;
    return std::nullopt;
}

UnicodeUnits::UnicodeUnits(UnicodeForm form)
    : unitBytes_(form == UnicodeForm::Utf32Le || form == UnicodeForm::Utf32Be ? 4 : 2),
      bigEndian_(form == UnicodeForm::Utf16Be || form == UnicodeForm::Utf32Be) {}

void UnicodeUnits::Decode(std::string_view bytes, std::u32string& text) {
    for (const char byte : bytes) {
        carry_[carried_++] = static_cast<unsigned char>(byte);
        if (carried_ < unitBytes_)
            continue;
        char32_t unit = 0;
        for (size_t k = 0; k < unitBytes_; ++k) {
            // The most significant byte is taken first: little-endian 3D D8 is read from index 1
            // down to 0 and gives D83D.
            const size_t index = bigEndian_ ? k : unitBytes_ - 1 - k;
            unit = (unit << 8) | carry_[index];
        }
        carried_ = 0;
        Unit(unit, text);
    }
}

void UnicodeUnits::Unit(char32_t unit, std::u32string& text) {
    if (unitBytes_ == 4) {
        const bool valid = unit <= 0x10FFFF && !IsHighSurrogate(unit) && !IsLowSurrogate(unit);
        text.push_back(valid ? unit : kReplacementCharacter);
        return;
    }
    if (highSurrogate_ != 0) {
        const char32_t high = highSurrogate_;
        // Cleared before the test, so that a second high surrogate can take its place below: D83D
        // D83D DE00 gives U+FFFD, then U+1F600 (0x10000 + 0xF400 + 0x200).
        highSurrogate_ = 0;
        if (IsLowSurrogate(unit)) {
            text.push_back(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
            return;
        }
        text.push_back(kReplacementCharacter);  // the high one alone; this unit for itself
    }
    if (IsHighSurrogate(unit))
        highSurrogate_ = unit;
    else
        text.push_back(IsLowSurrogate(unit) ? kReplacementCharacter : unit);
}

void UnicodeUnits::Finish(std::u32string& text) {
    if (highSurrogate_ != 0)
        text.push_back(kReplacementCharacter);
    if (carried_ != 0)
        text.push_back(kReplacementCharacter);
    highSurrogate_ = 0;
    carried_ = 0;
}

}  // namespace impaginatore::cli
