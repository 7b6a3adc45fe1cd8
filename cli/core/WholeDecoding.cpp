#include "cli/core/WholeDecoding.h"

#include <algorithm>

#include "cli/core/PieceDecoding.h"
#include "decoding/SystemCodePage.h"

namespace impaginatore::cli {

namespace {

// How many characters the engine's text of `bytes` will hold at most: one per byte that does not
// continue a UTF-8 sequence (one per byte in Windows-1252), and a CR for each LF that does not
// follow one. Reserved up front, so the text is made once, without copies.
size_t Capacity(std::string_view bytes, bool utf8) {
    size_t count = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (!utf8 || (byte & 0xC0) != 0x80)
            ++count;
        if (byte == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            ++count;
    }
    return count;
}

}  // namespace

namespace {

InputText Decode(std::string_view bytes, Encoding encoding) {
    InputText input;
    input.encoding = encoding;
    input.text.reserve(Capacity(bytes, encoding == Encoding::Utf8));
    PieceDecoder(bytes, encoding).DecodeNext(bytes.size(), input.text, &input.addedCarriageReturns);
    return input;
}

}  // namespace

InputText DecodeInput(std::string_view bytes) {
    return Decode(bytes, EncodingOf(bytes));
}

InputText DecodeText(std::string_view bytes) {
    return Decode(bytes, IsUtf8(bytes) ? Encoding::Utf8 : Encoding::Windows1252);
}

size_t InputText::InputCharacters(size_t count) const {
    const auto added =
        std::lower_bound(addedCarriageReturns.begin(), addedCarriageReturns.end(), count);
    return count - static_cast<size_t>(added - addedCarriageReturns.begin());
}

}  // namespace impaginatore::cli
