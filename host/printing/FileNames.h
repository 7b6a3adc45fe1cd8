#pragma once

// File names as the system holds them: bytes, at most a file system's limit long. Qt names
// files by QString and turns bytes that are not UTF-8 into U+FFFD, another name.

#include <QByteArray>
#include <QString>
#include <cstddef>

namespace impaginatore::host {

// The longest file name, in bytes, that the file system of the open folder `folderDescriptor`
// takes: 255 where it says nothing else, and never more.
size_t LongestFileName(int folderDescriptor);

// The longest start of `name` whose bytes (QFile::encodeName) are at most `bytes`, cut only
// between characters as they are read (never inside a surrogate pair, a UTF-8 sequence, or a
// letter and its marks).
QString CutToBytes(const QString& name, size_t bytes);

// The same for a name held as bytes: cut between characters (CutToBytes) when Qt reads the
// bytes back unchanged (UTF-8), else after the last byte that fits, since bytes that are not
// UTF-8 have no characters to keep whole.
QByteArray CutToBytes(const QByteArray& name, size_t bytes);

}  // namespace impaginatore::host
