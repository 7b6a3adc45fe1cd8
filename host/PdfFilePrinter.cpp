#include "host/PdfFilePrinter.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace impaginatore::host {

namespace {
constexpr int kMaxNameLength = 100;
constexpr int kMaxNumberedNames = 10000;

// The job's name made safe as one file name: no folder separators, control characters or
// characters that other systems refuse, no leading dot (a hidden file), not too long.
QString FileNameOf(const QString& jobName) {
    QString name;
    for (QChar c : jobName) {
        const bool refused =
            c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c);
        name += refused ? QChar(u'_') : c;
    }
    name = name.trimmed();
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    name.truncate(kMaxNameLength);
    return name.isEmpty() ? QStringLiteral("Impaginatore") : name.trimmed();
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

std::unique_ptr<QTemporaryFile> PdfFilePrinter::CreateJobFile() {
    if (!outputFile_.isEmpty()) {
        // Beside the target, so that the rename at the end stays on one file system.
        const QFileInfo target(outputFile_);
        folder_ = target.absolutePath();
        if (target.isDir())
            Fail(QStringLiteral("cannot write the PDF file %1: it is a folder").arg(outputFile_));
        auto file = std::make_unique<QTemporaryFile>(
            QDir(folder_).filePath(u'.' + target.fileName() + QStringLiteral("-XXXXXX.part")));
        if (!file->open()) {
            Fail(QStringLiteral("cannot write the PDF file %1: %2")
                     .arg(outputFile_, file->errorString()));
        }
        return file;
    }
    folder_ = OutputFolder();
    if (!QDir().mkpath(folder_)) {
        Fail(QStringLiteral("cannot create the output folder %1").arg(folder_));
    }
    // Drawn into a hidden partial file in the same folder, renamed when complete: a job that
    // fails leaves no PDF behind, and the rename cannot cross file systems.
    auto file = std::make_unique<QTemporaryFile>(
        QDir(folder_).filePath(QStringLiteral(".impaginatore-XXXXXX.part")));
    if (!file->open()) {
        Fail(QStringLiteral("cannot write in the output folder %1: %2")
                 .arg(folder_, file->errorString()));
    }
    return file;
}

void PdfFilePrinter::Deliver(QTemporaryFile& file, const JobTicket& ticket) {
    if (!outputFile_.isEmpty()) {
        // rename(2) replaces the target in one step: readers see the old file or the new one.
        const QString partial = file.fileName();
        if (std::rename(QFile::encodeName(partial).constData(),
                        QFile::encodeName(outputFile_).constData()) != 0) {
            Fail(QStringLiteral("cannot save the PDF file %1: %2")
                     .arg(outputFile_, QString::fromLocal8Bit(std::strerror(errno))));
        }
        file.setAutoRemove(false);
        QFile(outputFile_)
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
        lastFile_ = outputFile_;
        return;
    }
    const QString stem =
        QDir(folder_).filePath(FileNameOf(ticket.title) + u' ' +
                               ticket.started.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")));
    // QFile::rename never replaces an existing file. The partial file is renamed by its path:
    // QTemporaryFile's own rename cannot be retried after a name is taken.
    const QString partial = file.fileName();
    for (int number = 1; number <= kMaxNumberedNames; ++number) {
        const QString target = number == 1 ? stem + QStringLiteral(".pdf")
                                           : stem + QStringLiteral(" (%1).pdf").arg(number);
        QFile renamed(partial);
        if (renamed.rename(target)) {
            file.setAutoRemove(false);
            renamed.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                   QFileDevice::ReadGroup | QFileDevice::ReadOther);
            lastFile_ = target;
            return;
        }
        if (!QFileInfo::exists(target)) {
            Fail(QStringLiteral("cannot save the PDF file %1: %2")
                     .arg(target, renamed.errorString()));
        }
    }
    Fail(QStringLiteral("too many PDF files named %1 in %2").arg(stem, folder_));
}

}  // namespace impaginatore::host
