#pragma once

// File names as the system holds them: bytes, at most a file system's limit long. Qt names
// files by QString and turns bytes that are not UTF-8 into U+FFFD, another name.

#include <QString>
#include <string>

namespace impaginatore::host {

// The longest file name, in bytes, that the file system of `folder` takes: 255 where it says
// nothing else.
size_t LongestFileName(const std::string& folder);

// The longest start of `name` whose bytes (QFile::encodeName) are at most `bytes`, cut only
// between characters as they are read (never inside a surrogate pair, a UTF-8 sequence, or a
// letter and its marks).
QString CutToBytes(const QString& name, size_t bytes);

// Whether Qt names the file `path` (bytes) as it is: its bytes come back from QString unchanged.
bool QtCanName(const std::string& path);

}  // namespace impaginatore::host
