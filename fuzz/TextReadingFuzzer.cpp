// Fuzz target: reading text. Arbitrary bytes go through the tool's input decoding and through
// the reader of the window's sample file. Checks:
// - valid UTF-8 comes back unchanged: the characters are the input's (a leading byte order mark
//   dropped), with a CR added before each LF that does not follow one, and nowhere else;
// - any other input is read as Windows-1252: one character per byte, in order, each the byte's
//   character in that code page, so nothing is dropped;
// - the position map of added CRs gives back the input's character counts;
// - the sample-file reader gives the same characters (without the line-end changes), with one
//   trailing CR LF removed.
// Anything else, and any sanitizer report, is a finding.

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/InputText.h"
#include "demo/SampleText.h"
#include "surface/SystemCodePage.h"

namespace {

using impaginatore::cli::DecodeInput;
using impaginatore::cli::Encoding;

[[noreturn]] void Finding(const char* what, std::string_view bytes) {
    std::fprintf(stderr, "FINDING: %s (input of %zu bytes)\n", what, bytes.size());
    std::abort();
}

// The characters of `bytes` as the system's 8-bit text, with nothing else done to them.
std::u32string Plain(std::string_view bytes, bool& utf8) {
    std::u32string text;
    utf8 = impaginatore::DecodeUtf8(bytes, [&text](char32_t c) { text.push_back(c); });
    if (!utf8) {
        text.clear();
        for (char byte : bytes)
            text.push_back(impaginatore::Windows1252(static_cast<unsigned char>(byte)));
    }
    return text;
}

void CheckToolInput(std::string_view bytes) {
    bool utf8 = false;
    std::u32string expected = Plain(bytes, utf8);
    if (utf8 && !expected.empty() && expected.front() == U'\uFEFF')
        expected.erase(0, 1);
    const auto input = DecodeInput(bytes);
    if ((input.encoding == Encoding::Utf8) != utf8)
        Finding("the encoding is not the one the bytes have", bytes);

    // Take the added CRs out again: what is left must be exactly the input's characters.
    std::u32string back;
    size_t next = 0;
    for (size_t i = 0; i < input.text.size(); ++i) {
        if (next < input.addedCarriageReturns.size() && input.addedCarriageReturns[next] == i) {
            if (input.text[i] != U'\r' || i + 1 >= input.text.size() || input.text[i + 1] != U'\n')
                Finding("an added CR does not stand before an LF", bytes);
            ++next;
            continue;
        }
        back.push_back(input.text[i]);
    }
    if (next != input.addedCarriageReturns.size())
        Finding("an added CR lies outside the text", bytes);
    if (back != expected)
        Finding("the characters are not the input's", bytes);
    for (size_t i = 0; i < input.text.size(); ++i) {
        if (input.text[i] == U'\n' && (i == 0 || input.text[i - 1] != U'\r'))
            Finding("an LF is not part of a CR LF", bytes);
    }
    if (input.InputCharacters(input.text.size()) != expected.size())
        Finding("the position map does not give back the input's length", bytes);
}

void CheckSampleFile(std::string_view bytes) {
    static const std::string path = [] {
        char name[] = "/tmp/impaginatore-fuzz-sample-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            std::abort();
        close(fd);
        return std::string(name);
    }();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        std::abort();
    std::fclose(file);

    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::string_view body = bytes;
    if (body.starts_with(kByteOrderMark))
        body.remove_prefix(kByteOrderMark.size());
    bool utf8 = false;
    std::u32string expected = Plain(body, utf8);
    if (expected.ends_with(U"\r\n"))
        expected.resize(expected.size() - 2);
    if (impaginatore::demo::ReadTextFile(path) != expected)
        Finding("the sample file does not read back as its characters", bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckToolInput(bytes);
    CheckSampleFile(bytes);
    return 0;
}
