#include "host/printing/JobFile.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/printing/FileNames.h"

namespace impaginatore::host {

namespace {

// Link hops followed when looking for /proc on the way to a file, as the kernel allows.
constexpr int kMaxLinkHops = 40;
// Hidden names tried before giving up: each is random, a clash is rare.
constexpr int kHiddenNameTries = 100;
// What a hidden name adds to its stem: the dot before it, "-XXXXXX.part" after.
constexpr size_t kHiddenNameBytes = 1 + 12;

[[noreturn]] void Raise(int error) {
    throw JobFileError(std::strerror(error));
}

[[noreturn]] void Raise(const QByteArray& path, int error) {
    if (error == ENOTDIR)
        throw JobFileError(QFile::decodeName(path).toStdString() + " is not a folder");
    throw JobFileError(QFile::decodeName(path).toStdString() + ": " + std::strerror(error));
}

// The folder part and the last part of a path, as dirname and basename split it.
QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray LastPartOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

// 0666 under the process's umask, the mode open(2) gives a new file. Read from /proc, which
// leaves the umask alone; where /proc is missing it is set and put back.
mode_t NewFileMode() {
    mode_t mask = 0;
    bool found = false;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned value = 0;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &value) == 1;
        std::fclose(status);
        mask = static_cast<mode_t>(value);
    }
    if (!found) {
        mask = umask(022);
        umask(mask);
    }
    return 0666 & ~mask;
}

// Whether the link chain from `path` reaches /proc: /dev/stdout is a link to /proc/self/fd/1,
// which stands for whatever the descriptor holds, even a regular file that the shell opened, and
// is dangling while the descriptor is closed. Such a name is written into, never replaced.
bool ThroughProc(QByteArray path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct statfs system {};
        const QByteArray folder = FolderOf(path);
        if (statfs(folder.constData(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC)
            return true;
        struct stat link {};
        if (lstat(path.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            return false;
        char target[PATH_MAX];
        const ssize_t length = readlink(path.constData(), target, sizeof target - 1);
        if (length < 0)
            return false;
        const QByteArray next(target, length);
        path = next.startsWith('/') ? next : folder + '/' + next;
    }
    return false;
}

int OpenFolder(const QByteArray& folder) {
    const int fd = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        Raise(folder, errno);
    return fd;
}

QByteArray PathBytes(const std::filesystem::path& path) {
    return QByteArray::fromStdString(path.native());
}

// A hidden name beside `stem` in the folder that nothing has yet, probably:
// ".stem-XXXXXX.part", the stem cut between characters so that the name fits the folder's file
// system (the stem of a target may itself be as long as a name can be).
QByteArray HiddenName(int folderFd, const QByteArray& stem) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const size_t room = LongestFileName(folderFd) - kHiddenNameBytes;
    QByteArray name = '.' + CutToBytes(stem, room) + '-';
    for (int i = 0; i < 6; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    return name + ".part";
}

// A new file in the folder, 0600 until it is sealed: unnamed where the file system allows (the
// hidden name stays empty), else under a hidden name created exclusively (O_EXCL: a file or
// link planted there is never opened).
int CreateIn(int folderFd, JobFile::Naming naming, const QByteArray& stem, int access,
             QByteArray& hidden) {
    hidden.clear();
    if (naming == JobFile::Naming::kUnnamedWhenPossible) {
        const int fd = openat(folderFd, ".", O_TMPFILE | access | O_CLOEXEC, 0600);
        if (fd >= 0)
            return fd;
        // EOPNOTSUPP: the file system has no unnamed files; EISDIR: the kernel does not know
        // O_TMPFILE. Other errors are the folder's own.
        if (errno != EOPNOTSUPP && errno != EISDIR)
            Raise(errno);
    }
    for (int attempt = 0; attempt < kHiddenNameTries; ++attempt) {
        const QByteArray name = HiddenName(folderFd, stem);
        const int fd = openat(folderFd, name.constData(),
                              O_CREAT | O_EXCL | O_NOFOLLOW | access | O_CLOEXEC, 0600);
        if (fd >= 0) {
            hidden = name;
            return fd;
        }
        if (errno != EEXIST)
            Raise(errno);
    }
    Raise(EEXIST);
}

}  // namespace

JobFile::JobFile(QString name, int folderFd) : name_(std::move(name)), folderFd_(folderFd) {}

JobFile::~JobFile() {
    // Bytes still buffered go to the descriptor; a file that was never named disappears with
    // it, one with a hidden name is removed.
    QFile::close();
    if (!hidden_.isEmpty())
        unlinkat(folderFd_, hidden_.constData(), 0);
    if (fd_ >= 0)
        ::close(fd_);
    if (folderFd_ >= 0)
        ::close(folderFd_);
}

void JobFile::Adopt(int fd, QIODevice::OpenMode mode) {
    fd_ = fd;
    if (!open(fd, mode, QFileDevice::DontCloseHandle))
        throw JobFileError(errorString().toStdString());
}

std::unique_ptr<JobFile> JobFile::Replacing(const std::filesystem::path& path, Naming naming) {
    const QByteArray encoded = PathBytes(path);
    const QByteArray target = LastPartOf(encoded);
    struct stat entry {};
    const bool exists = lstat(encoded.constData(), &entry) == 0;
    struct stat reached = entry;
    bool dangling = false;
    if (exists && S_ISLNK(entry.st_mode))
        dangling = stat(encoded.constData(), &reached) != 0;
    if (exists && !dangling && S_ISDIR(reached.st_mode))
        throw JobFileError("it is a folder");
    if (target.isEmpty() || target == "." || target == "..")
        throw JobFileError("it names a folder, not a file");

    const bool throughProc = exists && S_ISLNK(entry.st_mode) && ThroughProc(encoded);
    if (throughProc || (exists && !dangling && !S_ISREG(reached.st_mode))) {
        // A device, FIFO or socket, or what a descriptor link of /proc holds: written into (a
        // closed descriptor's link fails to open). Opening waits for a FIFO's reader, as a
        // shell's redirection does.
        const int fd = ::open(encoded.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            Raise(errno);
        std::unique_ptr<JobFile> file(new JobFile(QFile::decodeName(encoded), -1));
        file->fd_ = fd;
        struct stat opened {};
        if (fstat(fd, &opened) != 0)
            Raise(errno);
        if (opened.st_dev != reached.st_dev || opened.st_ino != reached.st_ino)
            throw JobFileError("it was replaced while it was being opened");
        file->inPlace_ = true;
        file->regular_ = S_ISREG(opened.st_mode);
        // A regular file is reopened at its start: the job goes after what it holds, which is
        // nothing after the shell's "> file" and the earlier output after ">> file".
        if (file->regular_ && fcntl(fd, F_SETFL, O_APPEND) != 0)
            Raise(errno);
        file->Adopt(fd, QIODevice::WriteOnly);
        return file;
    }

    std::unique_ptr<JobFile> file(
        new JobFile(QFile::decodeName(encoded), OpenFolder(FolderOf(encoded))));
    file->target_ = target;
    // A regular file keeps its mode; a name that was free or a link gets a new file's mode.
    file->mode_ = exists && S_ISREG(entry.st_mode) ? (entry.st_mode & 0777) : NewFileMode();
    const int fd = CreateIn(file->folderFd_, naming, target, O_WRONLY, file->hidden_);
    file->Adopt(fd, QIODevice::WriteOnly);
    return file;
}

QString JobFile::DescriptorName(int fd) {
    return fd == STDOUT_FILENO ? QStringLiteral("standard output")
                               : QStringLiteral("descriptor %1").arg(fd);
}

std::unique_ptr<JobFile> JobFile::IntoDescriptor(int fd) {
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        Raise(errno);
    std::unique_ptr<JobFile> file(new JobFile(DescriptorName(fd), -1));
    file->fd_ = copy;
    struct stat opened {};
    if (fstat(copy, &opened) != 0)
        Raise(errno);
    const int access = fcntl(copy, F_GETFL);
    if (access < 0 || (access & O_ACCMODE) == O_RDONLY)
        throw JobFileError("it is not open for writing");
    file->inPlace_ = true;
    file->regular_ = S_ISREG(opened.st_mode);
    file->Adopt(copy, QIODevice::WriteOnly);
    return file;
}

std::unique_ptr<JobFile> JobFile::InFolder(const std::filesystem::path& folder, Naming naming) {
    const QByteArray encoded = PathBytes(folder);
    std::unique_ptr<JobFile> file(new JobFile(QFile::decodeName(encoded), OpenFolder(encoded)));
    file->mode_ = NewFileMode();
    const int fd = CreateIn(file->folderFd_, naming, "impaginatore", O_WRONLY, file->hidden_);
    file->Adopt(fd, QIODevice::WriteOnly);
    return file;
}

std::unique_ptr<JobFile> JobFile::Anonymous(const std::filesystem::path& folder, Naming naming) {
    const QByteArray encoded = PathBytes(folder);
    const int folderFd = OpenFolder(encoded);
    std::unique_ptr<JobFile> file(new JobFile(QFile::decodeName(encoded), folderFd));
    const int fd = CreateIn(folderFd, naming, "impaginatore", O_RDWR, file->hidden_);
    // A hidden name goes at once: the open descriptor keeps the file for as long as it is needed.
    if (!file->hidden_.isEmpty()) {
        const int removed = unlinkat(folderFd, file->hidden_.constData(), 0);
        const int error = errno;
        file->hidden_.clear();
        if (removed != 0) {
            ::close(fd);
            Raise(error);
        }
    }
    file->Adopt(fd, QIODevice::ReadWrite);
    return file;
}

void JobFile::Seal() {
    if (sealed_)
        return;
    if (isOpen() && !flush())
        throw JobFileError(errorString().toStdString());
    if (!inPlace_ && fchmod(fd_, mode_) != 0)
        Raise(errno);
    // fsync of a device or FIFO means nothing (EINVAL): only regular files are synced.
    if (regular_ && fsync(fd_) != 0)
        Raise(errno);
    sealed_ = true;
}

int JobFile::LinkUnnamed(const QByteArray& name) const {
    // By the descriptor itself (root may), else through its link in /proc, which the kernel
    // allows for files made with O_TMPFILE. link(2) never replaces an entry nor follows one.
    if (linkat(fd_, "", folderFd_, name.constData(), AT_EMPTY_PATH) == 0)
        return 0;
    if (errno != ENOENT && errno != EPERM)
        return errno;
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (linkat(AT_FDCWD, self.c_str(), folderFd_, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return errno;
}

void JobFile::Commit() {
    Seal();
    if (inPlace_)
        return;
    if (hidden_.isEmpty()) {
        // rename(2) needs a name to move: the file first gets a hidden one of its own.
        int error = EEXIST;
        for (int attempt = 0; attempt < kHiddenNameTries && error == EEXIST; ++attempt) {
            const QByteArray name = HiddenName(folderFd_, target_);
            error = LinkUnnamed(name);
            if (error == 0)
                hidden_ = name;
        }
        if (error != 0)
            Raise(error);
    }
    // Replaces the entry itself, whatever it is (a link included), in one step.
    if (renameat(folderFd_, hidden_.constData(), folderFd_, target_.constData()) != 0)
        Raise(errno);
    hidden_.clear();
    if (fsync(folderFd_) != 0 && errno != EINVAL)
        Raise(errno);
}

size_t JobFile::LongestName() const {
    return LongestFileName(folderFd_);
}

bool JobFile::Publish(const QString& name) {
    Seal();
    const QByteArray entry = QFile::encodeName(name);
    if (hidden_.isEmpty()) {
        if (const int error = LinkUnnamed(entry); error != 0) {
            if (error == EEXIST)
                return false;
            Raise(error);
        }
    } else if (renameat2(folderFd_, hidden_.constData(), folderFd_, entry.constData(),
                         RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST)
            return false;
        // A file system without RENAME_NOREPLACE: a second link, then the hidden one goes.
        if (errno != EINVAL && errno != ENOSYS)
            Raise(errno);
        if (linkat(folderFd_, hidden_.constData(), folderFd_, entry.constData(), 0) != 0) {
            if (errno == EEXIST)
                return false;
            Raise(errno);
        }
        unlinkat(folderFd_, hidden_.constData(), 0);
    }
    hidden_.clear();
    if (fsync(folderFd_) != 0 && errno != EINVAL)
        Raise(errno);
    return true;
}

}  // namespace impaginatore::host
