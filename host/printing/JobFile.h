#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace impaginatore::host {

// Why a job file could not be made, written or named: the system's reason (strerror), or what a
// path is instead of what was wanted. One line.
struct JobFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The file a printer draws a job into: a QFile over a descriptor that this object owns, made in
// the folder where the file is to stay and named only when it is complete, in one step that never
// copies, never follows a symbolic link and never writes through one. Where the file system has
// unnamed files (O_TMPFILE), nothing is left by a job that fails, even by kill -9; elsewhere the
// file is made under a hidden name of its own, created exclusively, removed when the job fails.
// Before its name is given the file is flushed, given its mode through the descriptor and
// synced (fsync), and its folder is synced after.
//
// Paths are taken by their bytes as the system spells them (std::filesystem::path), UTF-8 or
// not: a QString cannot hold every such name (Qt reads bytes that are not UTF-8 as U+FFFD,
// which it writes back as other bytes). The QString forms are for names Qt made, and pass their
// QFile::encodeName bytes. The folder is opened once by its path; the file is made and named
// through that descriptor. A hidden name is cut to fit the folder's longest name, so that a
// target whose own name is that long has one too.
//
// Every call raises JobFileError when the system refuses a step.
class JobFile : public QFile {
  public:
    // kNamedOnly makes the file under a hidden name even where unnamed files are possible: the
    // way of file systems without O_TMPFILE, chosen by tests.
    enum class Naming { kUnnamedWhenPossible, kNamedOnly };

    // The job's file for exactly `path`. When `path` is, or links to, a device, a FIFO or a
    // socket, or to anything through the descriptor links of /proc (/dev/stdout, /dev/fd/N), the
    // job is written into it directly: opened for writing (appending, for a regular file), never
    // replaced. Otherwise (no file
    // there, a regular file, a symbolic link to one or to nothing) it is a new file in the folder
    // of `path` that Commit renames over the name `path`: a link there is replaced, not
    // followed. The new file keeps the mode of the regular file it replaces, else it is 0666
    // under the umask.
    static std::unique_ptr<JobFile> Replacing(const std::filesystem::path& path,
                                              Naming naming = Naming::kUnnamedWhenPossible);
    static std::unique_ptr<JobFile> Replacing(const QString& path,
                                              Naming naming = Naming::kUnnamedWhenPossible) {
        return Replacing(BytesOf(path), naming);
    }
    // The job written straight into the open descriptor `fd` (standard output, say), from where
    // it stands: a pipe, a FIFO, a device, a socket or a regular file, which Commit syncs. The
    // descriptor stays the caller's: a copy of it is written and closed, so its offset and flags
    // are shared, never changed.
    static std::unique_ptr<JobFile> IntoDescriptor(int fd);
    // How messages name descriptor `fd`: "standard output" for 1, else "descriptor N".
    static QString DescriptorName(int fd);
    // A new file in `folder` (0666 under the umask) that Publish names there.
    static std::unique_ptr<JobFile> InFolder(const std::filesystem::path& folder,
                                             Naming naming = Naming::kUnnamedWhenPossible);
    static std::unique_ptr<JobFile> InFolder(const QString& folder,
                                             Naming naming = Naming::kUnnamedWhenPossible) {
        return InFolder(BytesOf(folder), naming);
    }
    // A file that never has a name, read back through Descriptor() (open for reading and
    // writing): it is gone when this object is, and when the process dies however it dies.
    static std::unique_ptr<JobFile> Anonymous(const std::filesystem::path& folder,
                                              Naming naming = Naming::kUnnamedWhenPossible);
    static std::unique_ptr<JobFile> Anonymous(const QString& folder,
                                              Naming naming = Naming::kUnnamedWhenPossible) {
        return Anonymous(BytesOf(folder), naming);
    }

    ~JobFile() override;
    JobFile(const JobFile&) = delete;
    JobFile& operator=(const JobFile&) = delete;

    // The path the job is for (Replacing), or its folder: for messages ("... into <Name>"), as
    // Qt shows its bytes.
    const QString& Name() const { return name_; }
    int Descriptor() const { return fd_; }
    // True when the job is written straight into its target: there is no name to give.
    bool WritesInPlace() const { return inPlace_; }

    // Replacing: the file, complete, takes its target's name (rename(2) within the folder), or,
    // written in place, its last bytes are written out (and synced when it is a regular file).
    void Commit();
    // InFolder: gives the complete file the name `name` (no folder part; its QFile::encodeName
    // bytes) in its folder when no entry there has it, a dangling link included (link(2), or
    // rename with RENAME_NOREPLACE). False when the name is taken; the file is then still
    // unnamed and Publish can be tried with another name.
    bool Publish(const QString& name);
    // The longest name, in bytes, that the file's folder takes (LongestFileName): what a name
    // given to Publish must fit.
    size_t LongestName() const;

  private:
    static std::filesystem::path BytesOf(const QString& path) {
        return QFile::encodeName(path).toStdString();
    }

    JobFile(QString name, int folderFd);
    // Wraps `fd` in the QFile. The descriptor is this object's from here on.
    void Adopt(int fd, QIODevice::OpenMode mode);
    // Flushes the QFile, sets the mode and syncs the file, once.
    void Seal();
    // Gives the unnamed file the name `name` in the folder: 0 or the errno of link(2).
    int LinkUnnamed(const QByteArray& name) const;

    QString name_;
    int folderFd_ = -1;   // the folder that holds the file; -1 when written in place
    int fd_ = -1;         // the file
    QByteArray hidden_;   // the file's hidden name in the folder, empty while it has none
    QByteArray target_;   // Replacing: the name it takes in the folder
    mode_t mode_ = 0644;  // the mode it is given before it is named
    bool inPlace_ = false;
    bool regular_ = true;  // written in place into a regular file (through /proc): synced
    bool sealed_ = false;
};

}  // namespace impaginatore::host
