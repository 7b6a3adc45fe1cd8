#include "cli/core/WholeDecoding.h"

#include <algorithm>

#include "cli/core/PieceDecoding.h"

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

InputText DecodeInput(std::string_view bytes) {
    InputText input;
    input.encoding = EncodingOf(bytes);
    input.text.reserve(Capacity(bytes, input.encoding == Encoding::Utf8));
    PieceDecoder(bytes, input.encoding)
        .DecodeNext(bytes.size(), input.text, &input.addedCarriageReturns);
    return input;
}

size_t InputText::InputCharacters(size_t count) const {
    const auto added =
        std::lower_bound(addedCarriageReturns.begin(), addedCarriageReturns.end(), count);
    return count - static_cast<size_t>(added - addedCarriageReturns.begin());
}

}  // namespace impaginatore::cli
