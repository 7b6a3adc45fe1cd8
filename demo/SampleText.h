#pragma once

// Reading the sample text file that the window shows at start.

#include <string>
#include <string_view>

namespace impaginatore::demo {

// The bytes of a text file as characters in the system's code page. On this system that is the
// locale's UTF-8; bytes that are not valid UTF-8 come from an 8-bit Windows editor, so the whole
// text is then read as Windows-1252 and no character is lost. A leading UTF-8 byte-order mark
// is not part of the text and is dropped.
std::u32string DecodeSystemText(std::string_view bytes);

// The whole file at `path` (a native file name) as text, with one trailing CR LF removed (any
// before it stay). Any failure (missing, unreadable, a folder) gives the empty text; nothing is
// reported.
std::u32string ReadTextFile(const std::string& path);

}  // namespace impaginatore::demo
