#include "host/PdfFilePrinter.h"

#include <sys/stat.h>

#include <QDir>
#include <QPageSize>
#include <QStandardPaths>
#include <cerrno>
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

// Makes the folder and those above it that are missing (0777 under the umask), as mkdir -p
// does. Raises JobFileError with the reason: a part of the path that is not a folder, or the
// system's refusal.
void MakeFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct stat info {};
    if (stat(path.constData(), &info) == 0) {
        if (!S_ISDIR(info.st_mode))
            throw JobFileError("it is not a folder");
        return;
    }
    for (qsizetype end = path.indexOf('/', 1);; end = path.indexOf('/', end + 1)) {
        const QByteArray part = end < 0 ? path : path.left(end);
        if (mkdir(part.constData(), 0777) != 0) {
            const int error = errno;
            if (stat(part.constData(), &info) != 0) {
                throw JobFileError(QFile::decodeName(part).toStdString() + ": " +
                                   std::strerror(error));
            }
            if (!S_ISDIR(info.st_mode))
                throw JobFileError(QFile::decodeName(part).toStdString() + " is not a folder");
        }
        if (end < 0)
            return;
    }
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

std::unique_ptr<JobFile> PdfFilePrinter::CreateJobFile() {
    if (!outputFile_.isEmpty()) {
        // Beside the target, so that the rename at the end stays in one folder; or into the
        // target itself when it is a device or a FIFO.
        try {
            return JobFile::Replacing(outputFile_);
        } catch (const JobFileError& error) {
            Fail(QStringLiteral("cannot write the PDF file %1: %2")
                     .arg(outputFile_, QString::fromStdString(error.what())));
        }
    }
    folder_ = OutputFolder();
    try {
        MakeFolder(folder_);
    } catch (const JobFileError& error) {
        Fail(QStringLiteral("cannot create the output folder %1: %2")
                 .arg(folder_, QString::fromStdString(error.what())));
    }
    // Drawn into an unnamed file in the folder, named when complete: a job that fails leaves no
    // PDF behind.
    try {
        return JobFile::InFolder(folder_);
    } catch (const JobFileError& error) {
        Fail(QStringLiteral("cannot write in the output folder %1: %2")
                 .arg(folder_, QString::fromStdString(error.what())));
    }
}

void PdfFilePrinter::Deliver(JobFile& file, const JobTicket& ticket) {
    if (!outputFile_.isEmpty()) {
        // rename(2) replaces the target in one step: readers see the old file or the new one.
        try {
            file.Commit();
        } catch (const JobFileError& error) {
            Fail(QStringLiteral("cannot save the PDF file %1: %2")
                     .arg(outputFile_, QString::fromStdString(error.what())));
        }
        lastFile_ = outputFile_;
        return;
    }
    const QString stem = FileNameOf(ticket.title) + u' ' +
                         ticket.started.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    // The first name that no entry of the folder has, a planted link included: it is never
    // followed, and no file is overwritten.
    for (int number = 1; number <= kMaxNumberedNames; ++number) {
        const QString name = number == 1 ? stem + QStringLiteral(".pdf")
                                         : stem + QStringLiteral(" (%1).pdf").arg(number);
        const QString target = QDir(folder_).filePath(name);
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
    Fail(QStringLiteral("too many PDF files named %1 in %2").arg(stem, folder_));
}

}  // namespace impaginatore::host
