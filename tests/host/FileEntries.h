#pragma once

// Small looks at the file system for the tests of output files: an entry's type and mode as
// lstat(2) gives them (links not followed), a file's bytes, a folder's entries, and a umask set
// for a scope.

#include <sys/stat.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace impaginatore::testing {

// The entry's st_mode (type and permission bits), its link not followed; 0 when there is none.
inline mode_t EntryMode(const QString& path) {
    struct stat entry {};
    return lstat(QFile::encodeName(path).constData(), &entry) == 0 ? entry.st_mode : 0;
}

inline mode_t Permissions(const QString& path) {
    return EntryMode(path) & 07777;
}

// The file's bytes, or "<unreadable>".
inline QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Writes `bytes` into a new or emptied file and gives it `mode`. False when it cannot.
inline bool WriteFile(const QString& path, const QByteArray& bytes, mode_t mode = 0644) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return chmod(QFile::encodeName(path).constData(), mode) == 0;
}

using Names = std::vector<std::string>;

// Every entry of the folder, hidden ones and links included, sorted by name.
inline Names Entries(const QString& folder) {
    Names names;
    for (const QString& name : QDir(folder).entryList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        names.push_back(QFile::encodeName(name).toStdString());
    return names;
}

// The process's umask while it lives (files made by child processes started meanwhile too).
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : previous_(umask(mask)) {}
    ~ScopedUmask() { umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t previous_;
};

}  // namespace impaginatore::testing
