/*
 * Decodes a file's bytes to UTF-32, trying UTF-8 on the whole input first and falling back to
 * Windows-1252. Reading turns every failure into an empty text, so a caller cannot tell a missing
 * file from an empty one.
 */
#include "demo/SampleText.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "decoding/SystemCodePage.h"

namespace impaginatore::demo {

namespace {

// The whole of `bytes` as UTF-8, or nothing when they are not well formed.
std::optional<std::u32string> DecodeUtf8(std::string_view bytes) {
    std::u32string text;
    text.reserve(bytes.size());
    // The qualified name reaches the outer namespace's decoder; unqualified, the call would find
    // this function instead. Characters appended before a malformed sequence are discarded.
    if (!impaginatore::DecodeUtf8(bytes, [&text](char32_t c) { text.push_back(c); }))
        return std::nullopt;
    return text;
}

std::u32string DecodeWindows1252(std::string_view bytes) {
    std::u32string text;
    text.reserve(bytes.size());
    // Where char is signed, the cast keeps high bytes positive: 0xE8 arrives as 232, not -24.
    for (char byte : bytes)
        text.push_back(Windows1252(static_cast<unsigned char>(byte)));
    return text;
}

}  // namespace

std::u32string DecodeSystemText(std::string_view bytes) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.starts_with(kByteOrderMark))
        bytes.remove_prefix(kByteOrderMark.size());
    if (auto text = DecodeUtf8(bytes))
        return *std::move(text);
    return DecodeWindows1252(bytes);
}

std::u32string ReadTextFile(const std::string& path) {
    try {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            return {};
        const std::string bytes{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
        if (file.bad())
            return {};
        std::u32string text = DecodeSystemText(bytes);
        // Only one pair goes: "a\r\n\r\n" becomes "a\r\n", and a lone final LF stays.
        if (text.ends_with(U"\r\n"))
            text.resize(text.size() - 2);
        return text;
    } catch (...) {
        return {};  // a read that fails in any way gives the empty text
    }
}

}  // namespace impaginatore::demo
