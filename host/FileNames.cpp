/*
 * Fits names to a file system's byte limit and tells whether a path survives Qt's conversion to
 * QString.
 */
#include "host/FileNames.h"

#include <unistd.h>

#include <QFile>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace impaginatore::host {

namespace {
constexpr size_t kUsualLongestName = 255;  // NAME_MAX of Linux's file systems
}  // namespace

size_t LongestFileName(const std::string& folder) {
    const long longest = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 both for an error and for no limit, and either yields 255; larger limits
    // are lowered to 255.
    return longest > 0 ? std::min(static_cast<size_t>(longest), kUsualLongestName)
                       : kUsualLongestName;
}

QString CutToBytes(const QString& name, size_t bytes) {
    if (static_cast<size_t>(QFile::encodeName(name).size()) <= bytes)
        return name;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    qsizetype kept = 0;
    size_t used = 0;
    // In UTF-8, "aéb" cut to 2 bytes gives "a", since é would bring the total to 3. At the end
    // toNextBoundary returns -1.
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        used += static_cast<size_t>(QFile::encodeName(name.mid(kept, at - kept)).size());
        if (used > bytes)
            break;
        kept = at;
    }
    return name.left(kept);
}

bool QtCanName(const std::string& path) {
    const QByteArray bytes = QByteArray::fromStdString(path);
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

}  // namespace impaginatore::host
