#pragma once

#include <cstddef>
#include <string>

#include "cli/core/PieceDecoding.h"

namespace impaginatore::cli {

// Bytes of a stream read before its encoding is decided, when it is read only once.
constexpr size_t kStreamReadAhead = 1 << 20;

// The file `name`, or standard input for "-", ready to be read a piece at a time. A regular file
// is read through once here, for its encoding, and read again from the disk at each pass. A
// stream (a pipe, a terminal, a device) is read as the job goes when the job reads it once
// (`againFor` empty), its encoding decided by its first kStreamReadAhead bytes, or by all of them
// when it ends there; when the job reads it again (`againFor` names the option that needs that),
// it is copied to a temporary file, read here to its end. A device that goes on past
// kStreamReadAhead bytes is refused then. With `encodingName`, the input is in that encoding,
// decoded by iconv, whatever its bytes. Raises Failure, naming the file, when it is missing,
// unreadable or a folder, or cannot be kept.
EncodedInput OpenInput(const std::string& name, const std::string& againFor = {},
                       const std::string& encodingName = {});

}  // namespace impaginatore::cli
