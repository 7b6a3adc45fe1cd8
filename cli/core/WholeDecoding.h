#pragma once

// The input of impagina turned into the engine's text: bytes decoded in the encoding that a
// byte order mark declares (UTF-8, UTF-16 or UTF-32), else as UTF-8, or as Windows-1252 when
// they are not valid UTF-8 (every byte is a character there, so nothing is lost); overstrikes
// collapsed to their character (Overstrikes.h), and line ends made the engine's paragraph
// separator. Pure functions over bytes, so that they can be tested and fuzzed without a printer.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace impaginatore::cli {

enum class Encoding {
    Utf8,
    Windows1252,
    Utf16Le,  // the last four as a byte order mark declares them
    Utf16Be,
    Utf32Le,
    Utf32Be,
    Named,  // an encoding the user named, decoded by iconv
};

struct InputText {
    // The characters, one per element. Every line end (LF or CR LF) is CR LF; a lone CR stays an
    // ordinary character. A byte order mark at the start is dropped.
    std::u32string text;
    Encoding encoding = Encoding::Utf8;
    // Indices in `text` of the CRs added before a lone LF, ascending: how positions in `text`
    // map back to characters of the input.
    std::vector<size_t> addedCarriageReturns;

    // How many characters of the input the first `count` characters of `text` stand for.
    size_t InputCharacters(size_t count) const;
};

// Decodes `bytes` whole, as an input file is decoded a piece at a time (PieceDecoding.h).
InputText DecodeInput(std::string_view bytes);

// Decodes a short text of the command line or a file's name (headers, footers, %f) whole: 8-bit
// text, UTF-8 where it is valid, else Windows-1252, whatever bytes it starts with (FF FE there
// is no UTF-16 mark), with overstrikes and line ends as in an input file.
InputText DecodeText(std::string_view bytes);

}  // namespace impaginatore::cli
