#include "cli/EncodedInput.h"

#include <algorithm>

#include "surface/SystemCodePage.h"

namespace impaginatore::cli {

namespace {

bool IsContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

constexpr char32_t kByteOrderMark = U'\uFEFF';

}  // namespace

Encoding EncodingOf(std::string_view bytes) {
    return IsUtf8(bytes) ? Encoding::Utf8 : Encoding::Windows1252;
}

EncodedInput::EncodedInput(std::string bytes)
    : bytes_(std::move(bytes)), encoding_(EncodingOf(bytes_)) {}

size_t EncodedInput::Characters() const {
    if (encoding_ == Encoding::Windows1252)
        return bytes_.size();
    const auto characters = static_cast<size_t>(std::count_if(
        bytes_.begin(), bytes_.end(), [](char byte) { return !IsContinuation(byte); }));
    const bool byteOrderMark = std::string_view(bytes_).starts_with("\xEF\xBB\xBF");
    return characters - (byteOrderMark ? 1 : 0);
}

bool PieceDecoder::DecodeNext(size_t bytes, std::u32string& text,
                              std::vector<size_t>* addedCarriageReturns) {
    if (Done())
        return false;
    size_t end = next_ + std::min(std::max<size_t>(bytes, 1), bytes_.size() - next_);
    const std::string_view piece = [&] {
        if (encoding_ == Encoding::Utf8) {
            while (end < bytes_.size() && IsContinuation(bytes_[end]))
                ++end;
        }
        return bytes_.substr(next_, end - next_);
    }();
    next_ = end;
    for (size_t i = 0; i < piece.size();) {
        if (const size_t ascii = AsciiPrefix(piece.substr(i))) {
            AddAscii(piece.substr(i, ascii), text, addedCarriageReturns);
            i += ascii;
            continue;
        }
        char32_t c = 0;
        // Whole sequences of bytes that are valid UTF-8 throughout: a sequence is never 0 bytes
        // long. Were it (bytes of another encoding than the one given), each byte is taken as
        // Windows-1252, so that decoding still ends.
        size_t length = encoding_ == Encoding::Utf8 ? DecodeUtf8Sequence(piece.substr(i), c) : 0;
        if (length == 0) {
            c = Windows1252(static_cast<unsigned char>(piece[i]));
            length = 1;
        }
        Add(c, text, addedCarriageReturns);
        i += length;
    }
    return true;
}

size_t PieceDecoder::BytesToLineEnd() const {
    const size_t end = bytes_.find_first_of("\n\f", next_);
    return (end == std::string_view::npos ? bytes_.size() : end + 1) - next_;
}

void PieceDecoder::Add(char32_t c, std::u32string& text,
                       std::vector<size_t>* addedCarriageReturns) {
    const bool first = !started_;
    started_ = true;
    if (first && c == kByteOrderMark)
        return;
    // Every line end becomes CR LF: a CR goes before each LF that does not follow one.
    if (c == U'\n' && previous_ != U'\r') {
        if (addedCarriageReturns)
            addedCarriageReturns->push_back(made_);
        text.push_back(U'\r');
        ++made_;
    }
    text.push_back(c);
    ++made_;
    previous_ = c;
}

void PieceDecoder::AddAscii(std::string_view run, std::u32string& text,
                            std::vector<size_t>* addedCarriageReturns) {
    started_ = true;  // an ASCII character is no byte order mark
    for (size_t from = 0; from < run.size();) {
        const size_t lf = std::min(run.find('\n', from), run.size());
        // The bytes before the LF are the characters themselves: copied, widened, in one go.
        const size_t at = text.size();
        text.resize(at + (lf - from));
        char32_t* out = text.data() + at;
        for (size_t k = from; k < lf; ++k)
            *out++ = static_cast<unsigned char>(run[k]);
        made_ += lf - from;
        if (lf > from)
            previous_ = static_cast<unsigned char>(run[lf - 1]);
        if (lf == run.size())
            break;
        Add(U'\n', text, addedCarriageReturns);
        from = lf + 1;
    }
}

size_t InputCharacters(const EncodedInput& input, size_t count) {
    PieceDecoder decoder(input);
    std::u32string piece;
    std::vector<size_t> added;
    size_t addedBefore = 0;  // CRs added before `count`
    constexpr size_t kPieceBytes = 65536;
    while (decoder.CharactersMade() < count && decoder.DecodeNext(kPieceBytes, piece, &added)) {
        addedBefore += static_cast<size_t>(
            std::count_if(added.begin(), added.end(), [count](size_t at) { return at < count; }));
        piece.clear();
        added.clear();
    }
    return count - addedBefore;
}

}  // namespace impaginatore::cli
