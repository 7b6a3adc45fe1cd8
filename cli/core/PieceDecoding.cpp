#include "cli/core/PieceDecoding.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cli/core/Failure.h"
#include "cli/core/IconvDecoding.h"
#include "cli/core/UnicodeUnits.h"
#include "decoding/SystemCodePage.h"

namespace impaginatore::cli {

namespace {

bool IsContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// How many of `bytes` begin a character: all but UTF-8's continuation bytes (10xxxxxx). Looks
// at eight bytes at a time, and counts only in those that have a byte of 0x80 or more.
size_t CharacterStarts(std::string_view bytes) {
    constexpr uint64_t kHighBits = 0x8080808080808080;
    size_t continuations = 0;
    size_t i = 0;
    for (; bytes.size() - i >= 8; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        // Shifted one bit up, each byte's bit 6 lies on its bit 7: a continuation byte has bit
        // 7 set and bit 6 clear.
        if (const uint64_t marks = word & ~(word << 1) & kHighBits)
            continuations += static_cast<size_t>(std::popcount(marks));
    }
    for (; i < bytes.size(); ++i)
        continuations += IsContinuation(bytes[i]) ? 1 : 0;
    return bytes.size() - continuations;
}

// The length of the UTF-8 sequence that `lead` begins, 0 when no sequence begins so.
size_t SequenceLength(char lead) {
    const auto byte = static_cast<unsigned char>(lead);
    return (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3 : (byte & 0xF8) == 0xF0 ? 4 : 0;
}

// Bytes read from a source at a time.
constexpr size_t kStagedBytes = 65536;

constexpr char32_t kByteOrderMark = U'\uFEFF';

// The encoding a byte order mark at the start of `bytes` declares, if any.
std::optional<Encoding> MarkedEncoding(std::string_view bytes) {
    switch (ByteOrderMark(bytes).value_or(UnicodeForm::Utf8)) {
    case UnicodeForm::Utf16Le:
        return Encoding::Utf16Le;
    case UnicodeForm::Utf16Be:
        return Encoding::Utf16Be;
    case UnicodeForm::Utf32Le:
        return Encoding::Utf32Le;
    case UnicodeForm::Utf32Be:
        return Encoding::Utf32Be;
    case UnicodeForm::Utf8:
        break;
    }
    if (ByteOrderMark(bytes))
        return Encoding::Utf8;
    return std::nullopt;
}

std::unique_ptr<CharacterDecoder> UnitsFor(Encoding encoding, const std::string& name) {
    switch (encoding) {
    case Encoding::Utf16Le:
        return std::make_unique<UnicodeUnits>(UnicodeForm::Utf16Le);
    case Encoding::Utf16Be:
        return std::make_unique<UnicodeUnits>(UnicodeForm::Utf16Be);
    case Encoding::Utf32Le:
        return std::make_unique<UnicodeUnits>(UnicodeForm::Utf32Le);
    case Encoding::Utf32Be:
        return std::make_unique<UnicodeUnits>(UnicodeForm::Utf32Be);
    case Encoding::Named:
        return std::make_unique<IconvDecoder>(name);
    case Encoding::Utf8:
    case Encoding::Windows1252:
        break;
    }
    return nullptr;
}

}  // namespace

Encoding EncodingOf(std::string_view bytes) {
    if (const std::optional<Encoding> marked = MarkedEncoding(bytes))
        return *marked;
    return IsUtf8(bytes) ? Encoding::Utf8 : Encoding::Windows1252;
}

size_t BytesInMemory::ReadAt(uint64_t offset, char* buffer, size_t size) {
    if (offset >= bytes_.size())
        return 0;
    const size_t copied = std::min(size, bytes_.size() - static_cast<size_t>(offset));
    std::memcpy(buffer, bytes_.data() + offset, copied);
    return copied;
}

void EncodingScan::Add(std::string_view bytes) {
    bytes_ += bytes.size();
    if (counting_)
        starts_ += CharacterStarts(bytes);
    if (first_.size() < 4)
        first_.append(bytes.substr(0, 4 - first_.size()));
    if (!valid_)
        return;
    if (!carry_.empty()) {
        // Finish the sequence the last piece cut off.
        const size_t length = SequenceLength(carry_.front());
        const size_t taken = std::min(length - carry_.size(), bytes.size());
        carry_.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        if (carry_.size() < length)
            return;
        char32_t c = 0;
        valid_ = DecodeUtf8Sequence(carry_, c) == length;
        carry_.clear();
        if (!valid_)
            return;
    }
    for (size_t i = 0; i < bytes.size();) {
        i += AsciiPrefix(bytes.substr(i));
        if (i == bytes.size())
            break;
        const size_t length = SequenceLength(bytes[i]);
        if (length == 0) {
            valid_ = false;
            return;
        }
        if (bytes.size() - i < length) {
            carry_ = bytes.substr(i);  // judged with the bytes that follow
            return;
        }
        char32_t c = 0;
        if (DecodeUtf8Sequence(bytes.substr(i), c) != length) {
            valid_ = false;
            return;
        }
        i += length;
    }
}

Encoding EncodingScan::Result() const {
    if (const std::optional<Encoding> marked = MarkedEncoding(first_))
        return *marked;
    return valid_ && carry_.empty() ? Encoding::Utf8 : Encoding::Windows1252;
}

Encoding EncodingScan::SoFar() const {
    if (const std::optional<Encoding> marked = MarkedEncoding(first_))
        return *marked;
    return valid_ ? Encoding::Utf8 : Encoding::Windows1252;
}

size_t EncodingScan::Characters() const {
    if (!counting_)
        return 0;
    if (!valid_ || !carry_.empty())
        return static_cast<size_t>(bytes_);
    return static_cast<size_t>(starts_) - (first_.starts_with("\xEF\xBB\xBF") ? 1 : 0);
}

EncodedInput::EncodedInput(std::string bytes, std::string encodingName)
    : encoding_(encodingName.empty() ? EncodingOf(bytes) : Encoding::Named),
      encodingName_(std::move(encodingName)),
      readAheadCharacters_(0) {
    source_ = std::make_shared<BytesInMemory>(std::move(bytes));
}

size_t EncodedInput::Characters() const {
    if (!Rereadable())
        return readAheadCharacters_;
    if (!characters_) {
        PieceDecoder decoder(*this);
        std::u32string piece;
        std::vector<size_t> added;
        size_t count = 0;
        constexpr size_t kPieceBytes = 65536;
        while (decoder.DecodeNext(kPieceBytes, piece, &added)) {
            count += piece.size() - added.size();
            piece.clear();
            added.clear();
        }
        characters_ = count;
    }
    return *characters_;
}

PieceDecoder::PieceDecoder(std::string_view bytes, Encoding encoding,
                           const std::string& encodingName)
    : pending_(bytes), encoding_(encoding), units_(UnitsFor(encoding, encodingName)) {}

PieceDecoder::PieceDecoder(const EncodedInput& input)
    : encoding_(input.TextEncoding()), units_(UnitsFor(encoding_, input.EncodingName())) {
    if (const std::optional<std::string_view> whole = input.Source().Whole()) {
        pending_ = *whole;
        return;
    }
    source_ = &input.Source();
    sourceDone_ = false;
    Fill(kStagedBytes);
}

void PieceDecoder::Fill(size_t wanted) {
    if (sourceDone_ || pending_.size() >= wanted)
        return;
    // What is pending lies at the end of staging_: moved to its front, then read after.
    const size_t kept = pending_.size();
    if (kept > 0)
        std::memmove(staging_.data(), pending_.data(), kept);
    staging_.resize(std::max({staging_.size(), wanted, kStagedBytes}));
    size_t filled = kept;
    while (filled < wanted) {
        const size_t got =
            source_->ReadAt(sourceOffset_, staging_.data() + filled, staging_.size() - filled);
        if (got == 0) {
            sourceDone_ = true;
            break;
        }
        filled += got;
        sourceOffset_ += got;
    }
    pending_ = std::string_view(staging_.data(), filled);
}

bool PieceDecoder::DecodeNext(size_t bytes, std::u32string& text,
                              std::vector<size_t>* addedCarriageReturns) {
    bytes = std::max<size_t>(bytes, 1);
    // The longest UTF-8 sequence has three bytes after the one the bound may fall on.
    Fill(bytes + 3);
    if (pending_.empty())
        return false;
    size_t end = std::min(bytes, pending_.size());
    if (encoding_ == Encoding::Utf8) {
        for (int k = 0; k < 3 && end < pending_.size() && IsContinuation(pending_[end]); ++k)
            ++end;
    }
    const std::string_view piece = pending_.substr(0, end);
    pending_.remove_prefix(end);
    if (units_) {
        decoded_.clear();
        units_->Decode(piece, decoded_);
    }
    // The first backspace from i on, looked for once a piece while there is none.
    size_t backspace = units_ == nullptr ? piece.find('\b') : std::string_view::npos;
    for (size_t i = 0; units_ == nullptr && i < piece.size();) {
        if (backspace < i)
            backspace = piece.find('\b', i);
        if (overstrikes_.Empty() && started_) {
            // Up to the character that ends before a backspace or ends the piece.
            const size_t end = std::min(backspace, piece.size());
            if (end > i + 1) {
                const size_t next = AddPlain(piece, i, end - 1, text, addedCarriageReturns);
                if (next > i) {
                    i = next;
                    continue;
                }
            }
        }
        if (const size_t ascii = AsciiPrefix(piece.substr(i))) {
            AddAscii(piece.substr(i, ascii), std::min(backspace - i, ascii),
                     i + ascii == piece.size(), text, addedCarriageReturns);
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
        i += length;
        // Held back by the overstrike filter only when a backspace may follow.
        if (overstrikes_.Empty() && i < piece.size() && piece[i] != '\b')
            Add(c, text, addedCarriageReturns);
        else
            Push(c, text, addedCarriageReturns);
    }
    // So that Done() tells whether anything is left.
    if (pending_.empty())
        Fill(1);
    if (Done() && units_)
        units_->Finish(decoded_);
    for (const char32_t c : decoded_)
        Push(c, text, addedCarriageReturns);
    decoded_.clear();
    if (Done())
        overstrikes_.Release([&](char32_t c) { Add(c, text, addedCarriageReturns); });
    return true;
}

void PieceDecoder::Push(char32_t c, std::u32string& text,
                        std::vector<size_t>* addedCarriageReturns) {
    overstrikes_.Push(c, [&](char32_t out) { Add(out, text, addedCarriageReturns); });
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

size_t PieceDecoder::AddPlain(std::string_view piece, size_t from, size_t bound,
                              std::u32string& text, std::vector<size_t>* addedCarriageReturns) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
    const bool utf8 = encoding_ == Encoding::Utf8;
    // Characters are made in a small buffer, in the cache, and appended a buffer at a time: a
    // text resized to make them in place would have its new room zeroed first.
    constexpr size_t kStaged = 512;
    char32_t staged[kStaged];
    char32_t* out = staged;
    char32_t* const roomEnd = staged + kStaged;
    size_t appended = 0;  // characters appended to `text` so far
    char32_t previous = previous_;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i lineFeeds = _mm_set1_epi8('\n');
#endif
    size_t i = from;
    while (i < bound) {
        if (roomEnd - out < 20) {  // a block of sixteen, or a CR LF
            text.append(staged, static_cast<size_t>(out - staged));
            appended += static_cast<size_t>(out - staged);
            out = staged;
        }
#if defined(__SSE2__)
        // Sixteen bytes widened at a time; of the last block, those before the first byte that
        // is not ASCII or is an LF are kept. Room is left for a CR LF after the blocks.
        const size_t blocksFrom = i;
        while (bound - i >= 16 && roomEnd - out >= 18) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            const unsigned special = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(block, _mm_cmpeq_epi8(block, lineFeeds))));
            const __m128i low = _mm_unpacklo_epi8(block, zero);
            const __m128i high = _mm_unpackhi_epi8(block, zero);
            auto* to = reinterpret_cast<__m128i*>(out);
            _mm_storeu_si128(to, _mm_unpacklo_epi16(low, zero));
            _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(low, zero));
            _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(high, zero));
            _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(high, zero));
            if (special != 0) {
                const auto kept = static_cast<size_t>(std::countr_zero(special));
                out += kept;
                i += kept;
                break;
            }
            out += 16;
            i += 16;
        }
        if (i > blocksFrom)
            previous = bytes[i - 1];
        if (i == bound)
            break;
#endif
        const unsigned char byte = bytes[i];
        if (byte < 0x80) {
            // Every line end becomes CR LF: a CR goes before each LF that does not follow one.
            if (byte == '\n' && previous != U'\r') {
                if (addedCarriageReturns)
                    addedCarriageReturns->push_back(made_ + appended +
                                                    static_cast<size_t>(out - staged));
                *out++ = U'\r';
            }
            *out++ = byte;
            previous = byte;
            ++i;
            continue;
        }
        char32_t c = 0;
        size_t length = utf8 ? DecodeUtf8Sequence(piece.substr(i), c) : 0;
        if (length == 0) {
            c = Windows1252(byte);  // not UTF-8 where it stands: its byte as Windows-1252
            length = 1;
        } else if (length > bound - i) {
            break;  // a sequence that ends at or past the bound
        }
        *out++ = c;
        previous = c;
        i += length;
    }
    text.append(staged, static_cast<size_t>(out - staged));
    made_ += appended + static_cast<size_t>(out - staged);
    previous_ = previous;
    return i;
}

void PieceDecoder::AddAscii(std::string_view run, size_t backspace, bool pieceEnds,
                            std::u32string& text, std::vector<size_t>* addedCarriageReturns) {
    // `backspace` is the next one from `from` on, run.size() when there is none.
    for (size_t from = 0; from < run.size();) {
        if (backspace < from)
            backspace = std::min(run.find('\b', from), run.size());
        // A stretch without LF or backspace, whose characters are copied, widened, in one go;
        // but its first goes through the overstrike filter when that holds a character back (it
        // may strike over it), and its last when a backspace may follow it.
        const size_t stop = std::min({run.find('\n', from), backspace, run.size()});
        if (!overstrikes_.Empty() && from < stop) {
            Push(static_cast<unsigned char>(run[from]), text, addedCarriageReturns);
            // Given out when more of the stretch follows it; else it waits for what comes next.
            if (++from < stop)
                overstrikes_.Release([&](char32_t c) { Add(c, text, addedCarriageReturns); });
        }
        // Not after the run within the piece: a byte that is not ASCII follows it there.
        const bool backspaceMayFollow = stop == run.size() ? pieceEnds : run[stop] == '\b';
        const size_t end = backspaceMayFollow && stop > from ? stop - 1 : stop;
        if (end > from) {
            started_ = true;  // nothing is held back: these come next
            const size_t at = text.size();
            text.resize(at + (end - from));
            char32_t* out = text.data() + at;
            for (size_t k = from; k < end; ++k)
                *out++ = static_cast<unsigned char>(run[k]);
            made_ += end - from;
            previous_ = static_cast<unsigned char>(run[end - 1]);
            from = end;
        }
        for (; from < stop; ++from)
            Push(static_cast<unsigned char>(run[from]), text, addedCarriageReturns);
        if (from < run.size()) {
            if (run[from] == '\n' && overstrikes_.Empty())
                Add(U'\n', text, addedCarriageReturns);
            else
                Push(static_cast<unsigned char>(run[from]), text, addedCarriageReturns);
            ++from;
        }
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
