#pragma once

#include <string_view>

namespace impaginatore::host {

// Whether the JPEG file `file` runs on to its end-of-image marker: through its segments, and
// through the coded data of each scan, to EOI. libjpeg decodes a file cut short without an error,
// grey from where the data stops; such a file has no EOI. Bytes after EOI are not looked at.
bool JpegReachesEnd(std::string_view file);

}  // namespace impaginatore::host
