/*
 * Creates a job's temporary file in a given folder, going through an open descriptor when Qt
 * cannot express the folder's name, and builds paths to its neighbours.
 */
#include "host/PartialFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

#include "host/FileNames.h"

namespace impaginatore::host {

namespace {
constexpr const char* kSuffix = "-XXXXXX.part";
}  // namespace

FolderDescriptor::~FolderDescriptor() {
    if (descriptor >= 0)
        close(descriptor);
}

PartialFile::PartialFile(const QString& folderAsQt, int folderDescriptor)
    : FolderDescriptor(folderDescriptor), folder_(folderAsQt) {}

std::unique_ptr<PartialFile> PartialFile::Create(const std::string& folder, const QString& stem,
                                                 QString& error) {
    const std::string named = folder.empty() ? std::string(".") : folder;
    int descriptor = -1;
    QString folderAsQt = QFile::decodeName(QByteArray::fromStdString(named));
    if (!QtCanName(named)) {
        // O_PATH opens the folder just as a location, without needing permission to read it;
        // O_DIRECTORY refuses anything else.
        descriptor = ::open(named.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (descriptor < 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            return nullptr;
        }
        folderAsQt = QStringLiteral("/proc/self/fd/%1").arg(descriptor);
    }
    // With a limit of 255 the stem gets 255 - 1 - 12 = 242 bytes.
    const size_t room = LongestFileName(named) - 1 - std::strlen(kSuffix);  // the dot, the suffix
    // The object owns the descriptor from here, so a failed open below closes it too.
    std::unique_ptr<PartialFile> file(new PartialFile(folderAsQt, descriptor));
    file->setFileTemplate(
        QDir(folderAsQt).filePath(u'.' + CutToBytes(stem, room) + QLatin1String(kSuffix)));
    if (!file->open()) {
        error = file->errorString();
        return nullptr;
    }
    return file;
}

QString PartialFile::Beside(const QString& name) const {
    // When folder_ goes through /proc/self/fd, the path returned works only while this object
    // keeps the descriptor open.
    return QDir(folder_).filePath(name);
}

}  // namespace impaginatore::host
