/*
 * Fits file names to a byte limit: LongestFileName finds the limit of a folder, and the CutToBytes
 * overloads shorten a name to a given limit, the byte version through the QString one when
 * decoding loses nothing.
 */
#include "host/printing/FileNames.h"

#include <unistd.h>

#include <QFile>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace impaginatore::host {

namespace {
constexpr size_t kUsualLongestName = 255;  // NAME_MAX of Linux's file systems
}  // namespace

size_t LongestFileName(int folderDescriptor) {
    // The result is -1 both on failure and for no limit; either gives 255.
    const long longest = fpathconf(folderDescriptor, _PC_NAME_MAX);
    return longest > 0 ? std::min(static_cast<size_t>(longest), kUsualLongestName)
                       : kUsualLongestName;
}

QString CutToBytes(const QString& name, size_t bytes) {
    if (static_cast<size_t>(QFile::encodeName(name).size()) <= bytes)
        return name;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    qsizetype kept = 0;
    size_t used = 0;
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        // In UTF-8 with a limit of 5, "caffè" uses 4 bytes up to "caff"; "è" makes 6, so "caff" is
        // kept.
        used += static_cast<size_t>(QFile::encodeName(name.mid(kept, at - kept)).size());
        if (used > bytes)
            break;
        kept = at;
    }
    return name.left(kept);
}

QByteArray CutToBytes(const QByteArray& name, size_t bytes) {
    if (static_cast<size_t>(name.size()) <= bytes)
        return name;
    const QString read = QFile::decodeName(name);
    if (QFile::encodeName(read) == name)
        return QFile::encodeName(CutToBytes(read, bytes));
    return name.left(static_cast<qsizetype>(bytes));
}

}  // namespace impaginatore::host
