#include "cli/core/OpenInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "cli/core/Failure.h"

namespace impaginatore::cli {

namespace {

// Bytes read at a time while an input is first read through.
constexpr size_t kScanBytes = 1 << 20;

std::string Quoted(const std::string& name) {
    return name == "-" ? std::string("standard input") : "'" + name + "'";
}

[[noreturn]] void FailReading(const std::string& name, int error) {
    throw Failure("cannot read " + Quoted(name) + ": " + std::strerror(error));
}

// A file descriptor, closed when it goes unless it is one the tool did not open (standard input).
class Descriptor {
  public:
    Descriptor(int fd, bool owned) : fd_(fd), owned_(owned) {}
    Descriptor(Descriptor&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), owned_(other.owned_) {}
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor() {
        if (owned_ && fd_ >= 0)
            close(fd_);
    }
    int Fd() const { return fd_; }

  private:
    int fd_;
    bool owned_;
};

// read(2) and pread(2), tried again when a signal interrupts them: 0 at the end.
size_t ReadSome(int fd, char* buffer, size_t size, const std::string& name) {
    for (;;) {
        const ssize_t got = read(fd, buffer, size);
        if (got >= 0)
            return static_cast<size_t>(got);
        if (errno != EINTR)
            FailReading(name, errno);
    }
}

size_t ReadSomeAt(int fd, char* buffer, size_t size, uint64_t offset, const std::string& name) {
    for (;;) {
        const ssize_t got = pread(fd, buffer, size, static_cast<off_t>(offset));
        if (got >= 0)
            return static_cast<size_t>(got);
        if (errno != EINTR)
            FailReading(name, errno);
    }
}

// A regular file, or a stream's temporary copy: `length` bytes from `start`, read again from the
// disk at each pass.
class FileBytes final : public ByteSource {
  public:
    FileBytes(Descriptor file, uint64_t start, uint64_t length, std::string name)
        : file_(std::move(file)), start_(start), length_(length), name_(std::move(name)) {}

    size_t ReadAt(uint64_t offset, char* buffer, size_t size) override {
        if (offset >= length_)
            return 0;
        size = static_cast<size_t>(std::min<uint64_t>(size, length_ - offset));
        const size_t got = ReadSomeAt(file_.Fd(), buffer, size, start_ + offset, name_);
        if (got == 0)
            throw Failure(Quoted(name_) + " became shorter while it was being printed");
        return got;
    }

  private:
    Descriptor file_;
    uint64_t start_;
    uint64_t length_;
    std::string name_;
};

// A stream read once: the bytes read ahead for its encoding, then the rest as it comes.
class StreamBytes final : public ByteSource {
  public:
    StreamBytes(Descriptor stream, std::string ahead, std::string name)
        : stream_(std::move(stream)),
          ahead_(std::move(ahead)),
          aheadBytes_(ahead_.size()),
          taken_(aheadBytes_),
          name_(std::move(name)) {}

    size_t ReadAt(uint64_t offset, char* buffer, size_t size) override {
        if (offset < aheadBytes_ && !released_) {
            const size_t copied = std::min(size, aheadBytes_ - static_cast<size_t>(offset));
            std::memcpy(buffer, ahead_.data() + offset, copied);
            return copied;
        }
        if (offset != taken_)
            throw Failure(Quoted(name_) + " can be read only once");
        if (!released_) {
            std::string().swap(ahead_);  // the pass has gone past it
            released_ = true;
        }
        const size_t got = ReadSome(stream_.Fd(), buffer, size, name_);
        taken_ += got;
        return got;
    }
    bool Once() const override { return true; }

  private:
    Descriptor stream_;
    std::string ahead_;
    size_t aheadBytes_;
    uint64_t taken_;  // bytes taken from the stream, those read ahead included
    bool released_ = false;
    std::string name_;
};

// An unnamed temporary file in TMPDIR, or /tmp.
Descriptor TemporaryFile(const std::string& name, const std::string& folder) {
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && errno != ENOENT && errno != EACCES) {
        // A file system without unnamed files: a named one, unlinked at once.
        std::string path = folder + "/impagina-XXXXXX";
        fd = mkostemp(path.data(), O_CLOEXEC);
        if (fd >= 0)
            unlink(path.c_str());
    }
    if (fd < 0) {
        throw Failure("cannot keep " + Quoted(name) +
                      " for a second reading: no temporary file in " + folder + ": " +
                      std::strerror(errno));
    }
    return Descriptor(fd, true);
}

void WriteAll(int fd, std::string_view bytes, const std::string& name, const std::string& folder) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            throw Failure("cannot keep " + Quoted(name) + " for a second reading in " + folder +
                          ": " + std::strerror(written < 0 ? errno : ENOSPC));
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

}  // namespace

EncodedInput OpenInput(const std::string& name, const std::string& againFor,
                       const std::string& encodingName) {
    // The encoding the user named, else the one the bytes have.
    const auto encodingOf = [&encodingName](Encoding found) {
        return encodingName.empty() ? found : Encoding::Named;
    };
    const bool standardInput = name == "-";
    Descriptor file(standardInput ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC),
                    !standardInput);
    if (file.Fd() < 0)
        FailReading(name, errno);
    struct stat info {};
    if (fstat(file.Fd(), &info) != 0)
        FailReading(name, errno);
    if (S_ISDIR(info.st_mode))
        throw Failure(Quoted(name) + " is a folder, not a text file");
    std::vector<char> buffer(kScanBytes);
    // A regular file is read again for its count (EncodedInput::Characters): the scan need not
    // count.
    EncodingScan scan(!S_ISREG(info.st_mode));

    if (S_ISREG(info.st_mode)) {
        // From where the descriptor stands (the start, for a file named), as reading it would.
        const off_t here = lseek(file.Fd(), 0, SEEK_CUR);
        const uint64_t start = here > 0 ? static_cast<uint64_t>(here) : 0;
        for (uint64_t at = start;;) {
            const size_t got = ReadSomeAt(file.Fd(), buffer.data(), buffer.size(), at, name);
            if (got == 0)
                break;
            scan.Add(std::string_view(buffer.data(), got));
            at += got;
        }
        return EncodedInput(std::make_shared<FileBytes>(std::move(file), start, scan.Bytes(), name),
                            encodingOf(scan.Result()), scan.Characters(), encodingName);
    }

    // A stream: its first bytes, all of it when it ends there.
    std::string ahead;
    for (;;) {
        const size_t room = std::min(buffer.size(), kStreamReadAhead - ahead.size());
        const size_t got = room > 0 ? ReadSome(file.Fd(), buffer.data(), room, name) : 0;
        if (got == 0)
            break;
        scan.Add(std::string_view(buffer.data(), got));
        ahead.append(buffer.data(), got);
    }
    if (ahead.size() < kStreamReadAhead) {
        return EncodedInput(std::make_shared<BytesInMemory>(std::move(ahead)),
                            encodingOf(scan.Result()), scan.Characters(), encodingName);
    }
    if (againFor.empty()) {
        return EncodedInput(std::make_shared<StreamBytes>(std::move(file), std::move(ahead), name),
                            encodingOf(scan.SoFar()), scan.Characters(), encodingName);
    }
    if (S_ISCHR(info.st_mode) && !isatty(file.Fd())) {
        throw Failure(Quoted(name) + " is a device that goes on past " +
                      std::to_string(kStreamReadAhead >> 20) + " MB, and " + againFor +
                      " needs its text twice: save the text to a file first");
    }

    // Kept in a temporary file for the passes after the first.
    const char* variable = std::getenv("TMPDIR");
    const std::string folder = variable && *variable ? variable : "/tmp";
    Descriptor copy = TemporaryFile(name, folder);
    WriteAll(copy.Fd(), ahead, name, folder);
    std::string().swap(ahead);
    for (;;) {
        const size_t got = ReadSome(file.Fd(), buffer.data(), buffer.size(), name);
        if (got == 0)
            break;
        const std::string_view bytes(buffer.data(), got);
        scan.Add(bytes);
        WriteAll(copy.Fd(), bytes, name, folder);
    }
    return EncodedInput(std::make_shared<FileBytes>(std::move(copy), 0, scan.Bytes(), name),
                        encodingOf(scan.Result()), scan.Characters(), encodingName);
}

}  // namespace impaginatore::cli
