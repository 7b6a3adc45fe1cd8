#include "cli/core/IconvDecoding.h"

#include <cerrno>

#include "cli/core/Failure.h"

namespace impaginatore::cli {

namespace {

// The characters come out as UTF-32 of a stated byte order, so that no byte order mark is
// written before them and the units can be read on any machine.
constexpr const char* kCharacters = "UTF-32LE";

iconv_t Open(const std::string& name) {
    // An empty name would be the locale's own encoding to iconv, which is not what was asked.
    if (name.empty())
        return reinterpret_cast<iconv_t>(-1);
    return iconv_open(kCharacters, name.c_str());
}

void AppendUnits(const char* units, size_t size, std::u32string& text) {
    for (size_t at = 0; at + 4 <= size; at += 4) {
        const auto* unit = reinterpret_cast<const unsigned char*>(units + at);
        text.push_back(char32_t{unit[0]} | char32_t{unit[1]} << 8 | char32_t{unit[2]} << 16 |
                       char32_t{unit[3]} << 24);
    }
}

}  // namespace

bool IconvKnows(const std::string& name) {
    const iconv_t conversion = Open(name);
    if (conversion == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(conversion);
    return true;
}

std::string UnknownEncoding(const std::string& name) {
    return "'" + name + "' is not an encoding iconv knows (see iconv -l)";
}

IconvDecoder::IconvDecoder(const std::string& name) : conversion_(Open(name)) {
    if (conversion_ == reinterpret_cast<iconv_t>(-1))
        throw Failure("--encoding: " + UnknownEncoding(name));
}

IconvDecoder::~IconvDecoder() {
    iconv_close(conversion_);
}

void IconvDecoder::Decode(std::string_view bytes, std::u32string& text) {
    if (carry_.empty()) {
        const size_t left = Convert(bytes, text);
        carry_.assign(bytes.substr(bytes.size() - left));
        return;
    }
    // The unfinished sequence with the bytes that may finish it; longer sequences than this
    // are unknown to any encoding, so the rest goes on its own.
    constexpr size_t kJoined = 16;
    std::string joined = carry_;
    const size_t taken = std::min(bytes.size(), kJoined);
    joined.append(bytes.substr(0, taken));
    carry_.clear();
    const size_t left = Convert(joined, text);
    if (left > taken) {
        // Still unfinished with all it was given.
        carry_ = joined.substr(joined.size() - left);
        if (taken == bytes.size())
            return;
        carry_.clear();
        text.push_back(kReplacementCharacter);
        Decode(bytes.substr(taken), text);
        return;
    }
    // What the joined conversion did not take of `bytes` goes on from where it stopped.
    Decode(bytes.substr(taken - left), text);
}

size_t IconvDecoder::Convert(std::string_view bytes, std::u32string& text) {
    char units[4096];
    auto* in = const_cast<char*>(bytes.data());  // iconv's interface; it does not write there
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* out = units;
        size_t outLeft = sizeof units;
        const size_t done = iconv(conversion_, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        AppendUnits(units, sizeof units - outLeft, text);
        if (done != static_cast<size_t>(-1))
            break;
        if (error == E2BIG)
            continue;
        if (error == EINVAL)
            return inLeft;  // an unfinished sequence at the end
        // EILSEQ, or anything else iconv may say: the byte it stopped at cannot be decoded.
        text.push_back(kReplacementCharacter);
        ++in;
        --inLeft;
    }
    return 0;
}

void IconvDecoder::Finish(std::u32string& text) {
    if (!carry_.empty())
        text.push_back(kReplacementCharacter);
    carry_.clear();
    // A stateful encoding back in its first state, for the next reading.
    char units[64];
    char* out = units;
    size_t outLeft = sizeof units;
    iconv(conversion_, nullptr, nullptr, &out, &outLeft);
    iconv(conversion_, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace impaginatore::cli
