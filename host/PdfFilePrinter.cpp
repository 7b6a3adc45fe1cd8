#include "host/PdfFilePrinter.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/FileNames.h"
#include "host/PartialFile.h"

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
QString Shown(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}
}  // namespace

PdfFilePrinter::PdfFilePrinter()
    : PrinterSurface(kDeviceName,
                     QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF())) {}

QString PdfFilePrinter::OutputFolder() {
    const QString configured = qEnvironmentVariable(kFolderVariable);
    if (!configured.isEmpty())
        return configured;
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return QDir(documents).filePath(QStringLiteral("Impaginatore"));
}

void PdfFilePrinter::SetOutputPath(const std::filesystem::path& path) {
    outputPath_ = path.native();
}

std::string PdfFilePrinter::OutputFolderPath() {
    const QByteArray configured = qgetenv(kFolderVariable);  // its bytes, UTF-8 or not
    if (!configured.isEmpty())
        return configured.toStdString();
    return QFile::encodeName(OutputFolder()).toStdString();
}

std::unique_ptr<QTemporaryFile> PdfFilePrinter::CreateJobFile() {
    QString reason;
    if (!outputPath_.empty()) {
        // Beside the target, so that the rename at the end stays on one file system.
        const std::filesystem::path target(outputPath_);
        std::error_code error;
        if (std::filesystem::is_directory(target, error))
            Fail(QStringLiteral("cannot write the PDF file %1: it is a folder")
                     .arg(Shown(outputPath_)));
        auto file =
            PartialFile::Create(target.parent_path().native(),
                                QFile::decodeName(target.filename().native().c_str()), reason);
        if (!file) {
            Fail(
                QStringLiteral("cannot write the PDF file %1: %2").arg(Shown(outputPath_), reason));
        }
        return file;
    }
    folder_ = OutputFolderPath();
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error && !std::filesystem::is_directory(folder_)) {
        Fail(QStringLiteral("cannot create the output folder %1").arg(Shown(folder_)));
    }
    // Drawn into a hidden partial file in the same folder, renamed when complete: a job that
    // fails leaves no PDF behind, and the rename cannot cross file systems.
    auto file = PartialFile::Create(folder_, QStringLiteral("impaginatore"), reason);
    if (!file) {
        Fail(
            QStringLiteral("cannot write in the output folder %1: %2").arg(Shown(folder_), reason));
    }
    return file;
}

void PdfFilePrinter::Deliver(QTemporaryFile& file, const JobTicket& ticket) {
    const auto& partial = static_cast<const PartialFile&>(file);  // made by CreateJobFile
    if (!outputPath_.empty()) {
        // rename(2) replaces the target in one step: readers see the old file or the new one.
        if (std::rename(QFile::encodeName(partial.fileName()).constData(), outputPath_.c_str()) !=
            0) {
            Fail(QStringLiteral("cannot save the PDF file %1: %2")
                     .arg(Shown(outputPath_), QString::fromLocal8Bit(std::strerror(errno))));
        }
        file.setAutoRemove(false);
        chmod(outputPath_.c_str(), S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
        lastFile_ = Shown(outputPath_);
        return;
    }
    // The title cut so that the longest name made of it fits the folder's file system.
    const size_t room = LongestFileName(folder_) - kStampBytes - kEndBytes;
    const QString stem = FileNameOf(ticket.title, room) + u' ' +
                         ticket.started.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    const QString shownFolder = Shown(folder_);
    // QFile::rename never replaces an existing file. The partial file is renamed by its path:
    // QTemporaryFile's own rename cannot be retried after a name is taken.
    for (int number = 1; number <= kMaxNumberedNames; ++number) {
        const QString name = number == 1 ? stem + QStringLiteral(".pdf")
                                         : stem + QStringLiteral(" (%1).pdf").arg(number);
        const QString target = partial.Beside(name);
        QFile renamed(partial.fileName());
        if (renamed.rename(target)) {
            file.setAutoRemove(false);
            renamed.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                   QFileDevice::ReadGroup | QFileDevice::ReadOther);
            lastFile_ = QDir(shownFolder).filePath(name);
            return;
        }
        if (!QFileInfo::exists(target)) {
            Fail(QStringLiteral("cannot save the PDF file %1: %2")
                     .arg(QDir(shownFolder).filePath(name), renamed.errorString()));
        }
    }
    Fail(QStringLiteral("too many PDF files named %1 in %2").arg(stem, shownFolder));
}

}  // namespace impaginatore::host
