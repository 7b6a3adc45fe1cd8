#include "host/printing/PdfFilePrinter.h"

#include <sys/stat.h>

#include <QDir>
#include <QPageSize>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <string>

#include "host/printing/FileNames.h"
#include "host/printing/SystemPaper.h"

namespace impaginatore::host {

namespace {
constexpr int kMaxNumberedNames = 10000;
// What a job's file name adds to its title: " 2026-12-22 10.15.30", then " (10000).pdf" at most.
constexpr size_t kStampBytes = 20;
constexpr size_t kEndBytes = 12;

// The job's name made safe as one file name of at most `bytes` bytes: no folder separators,
// control characters or characters that other systems refuse, no leading dot (a hidden file).
QString FileNameOf(const QString& jobName, size_t bytes) {
    QString name;
    for (QChar c : jobName) {
        const bool refused =
            c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c);
        name += refused ? QChar(u'_') : c;
    }
    name = name.trimmed();
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    name = CutToBytes(name, bytes).trimmed();
    return name.isEmpty() ? QStringLiteral("Impaginatore") : name;
}

// A path's bytes as messages show them.
QString Shown(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

// Makes the folder (bytes) and those above it that are missing (0777 under the umask), as
// mkdir -p does. Raises JobFileError with the reason: a part of the path that is not a folder,
// or the system's refusal.
void MakeFolder(const std::filesystem::path& folder) {
    const std::string& path = folder.native();
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode))
            throw JobFileError("it is not a folder");
        return;
    }
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = end == std::string::npos ? path : path.substr(0, end);
        if (mkdir(part.c_str(), 0777) != 0) {
            const int error = errno;
            if (stat(part.c_str(), &info) != 0)
                throw JobFileError(Shown(part).toStdString() + ": " + std::strerror(error));
            if (!S_ISDIR(info.st_mode))
                throw JobFileError(Shown(part).toStdString() + " is not a folder");
        }
        if (end == std::string::npos)
            return;
    }
}
}  // namespace

PdfFilePrinter::PdfFilePrinter()
    : PrinterSurface(kDeviceName, QPageLayout(SystemPaper(), QPageLayout::Portrait, QMarginsF())) {}

QString PdfFilePrinter::OutputFolder() {
    const QString configured = qEnvironmentVariable(kFolderVariable);
    if (!configured.isEmpty())
        return configured;
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return QDir(documents).filePath(QStringLiteral("Impaginatore"));
}

std::filesystem::path PdfFilePrinter::OutputFolderPath() {
    const QByteArray configured = qgetenv(kFolderVariable);  // its bytes, UTF-8 or not
    if (!configured.isEmpty())
        return configured.toStdString();
    return QFile::encodeName(OutputFolder()).toStdString();
}

std::unique_ptr<JobFile> PdfFilePrinter::CreateJobFile() {
    if (outputFd_ >= 0) {
        try {
            return JobFile::IntoDescriptor(outputFd_);
        } catch (const JobFileError& error) {
            Fail(
                QStringLiteral("cannot write the PDF into %1: %2")
                    .arg(JobFile::DescriptorName(outputFd_), QString::fromStdString(error.what())));
        }
    }
    if (!outputPath_.empty()) {
        // Beside the target, so that the rename at the end stays in one folder; or into the
        // target itself when it is a device or a FIFO.
        try {
            return JobFile::Replacing(outputPath_);
        } catch (const JobFileError& error) {
            Fail(QStringLiteral("cannot write the PDF file %1: %2")
                     .arg(Shown(outputPath_), QString::fromStdString(error.what())));
        }
    }
    folder_ = OutputFolderPath();
    try {
        MakeFolder(folder_);
    } catch (const JobFileError& error) {
        Fail(QStringLiteral("cannot create the output folder %1: %2")
                 .arg(Shown(folder_), QString::fromStdString(error.what())));
    }
    // Drawn into an unnamed file in the folder, named when complete: a job that fails leaves no
    // PDF behind.
    try {
        return JobFile::InFolder(folder_);
    } catch (const JobFileError& error) {
        Fail(QStringLiteral("cannot write in the output folder %1: %2")
                 .arg(Shown(folder_), QString::fromStdString(error.what())));
    }
}

void PdfFilePrinter::Deliver(JobFile& file, const JobTicket& ticket) {
    if (outputFd_ >= 0) {
        try {
            file.Commit();
        } catch (const JobFileError& error) {
            Fail(
                QStringLiteral("cannot finish the PDF in %1: %2")
                    .arg(JobFile::DescriptorName(outputFd_), QString::fromStdString(error.what())));
        }
        lastFile_ = QStringLiteral("/dev/fd/%1").arg(outputFd_);
        return;
    }
    if (!outputPath_.empty()) {
        // rename(2) replaces the target in one step: readers see the old file or the new one.
        try {
            file.Commit();
        } catch (const JobFileError& error) {
            Fail(QStringLiteral("cannot save the PDF file %1: %2")
                     .arg(Shown(outputPath_), QString::fromStdString(error.what())));
        }
        lastFile_ = Shown(outputPath_);
        return;
    }
    // The title cut so that the longest name made of it fits the folder's file system.
    const size_t room = file.LongestName() - kStampBytes - kEndBytes;
    const QString stem = FileNameOf(ticket.title, room) + u' ' +
                         ticket.started.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    const QString shownFolder = Shown(folder_);
    // The first name that no entry of the folder has, a planted link included: it is never
    // followed, and no file is overwritten.
    for (int number = 1; number <= kMaxNumberedNames; ++number) {
        const QString name = number == 1 ? stem + QStringLiteral(".pdf")
                                         : stem + QStringLiteral(" (%1).pdf").arg(number);
        const QString target = QDir(shownFolder).filePath(name);
        try {
            if (file.Publish(name)) {
                lastFile_ = target;
                return;
            }
        } catch (const JobFileError& error) {
            Fail(QStringLiteral("cannot save the PDF file %1: %2")
                     .arg(target, QString::fromStdString(error.what())));
        }
    }
    Fail(QStringLiteral("too many PDF files named %1 in %2").arg(stem, shownFolder));
}

}  // namespace impaginatore::host
