#pragma once

// Whether a job's file is text, before the filter lays it out: a file with NUL bytes, or one
// made mostly of control characters, is a program, a picture or a document of another kind that
// CUPS was told was text; printing it would give pages of boxes.

#include <optional>
#include <string>

namespace impaginatore::cli::filter {

// Reads the open file `fd` to its end (in pieces, so a file of any length is fine) and says why
// it is not text, or nothing when it is. Control characters are the bytes below 0x20 but tab,
// line feed, vertical tab, form feed, carriage return and escape, and DEL; "mostly" is more than
// half of the bytes. A read error is a reason too. The descriptor is left at the file's end.
std::optional<std::string> WhyNotText(int fd);

}  // namespace impaginatore::cli::filter
