#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pdf/PdfWriter.h"

namespace impaginatore::host::pdf {

// What a composite font's codes copy as: a ToUnicode CMap of (code, UTF-16 text) entries, in the
// order of the codes. Returns its object id.
int WriteToUnicode(PdfWriter& writer,
                   const std::vector<std::pair<uint16_t, std::u16string>>& entries);

// A composite font (Type0) of two-byte codes (Identity-H) over `descendant`, its CIDFont, under
// the reserved `objectId`.
void WriteType0Font(PdfWriter& writer, int objectId, const std::string& baseFont, int descendant,
                    int toUnicode);

}  // namespace impaginatore::host::pdf
