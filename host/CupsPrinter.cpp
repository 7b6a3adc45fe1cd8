#include "host/CupsPrinter.h"

#include <QDir>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "host/CupsQueue.h"

namespace impaginatore::host {

namespace {
// The queue's default sheet and printable area, in portrait. Qt reads them from the driver; a
// queue that Qt cannot see gets an A4 sheet, and fails when it is asked to print. Qt's own CUPS
// calls have no time limit, so Qt is asked only once the server has answered within ours.
QPageLayout QueueLayout(const std::string& queue) {
    const QPageLayout unseen(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    if (!ServerAnswers())
        return unseen;
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(queue));
    if (info.isNull())
        return unseen;
    QPrinter printer(info, QPrinter::HighResolution);
    QPageLayout layout = printer.pageLayout();
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    return QPageLayout(layout.pageSize(), QPageLayout::Portrait, margins, QPageLayout::Point);
}
}  // namespace

CupsPrinter::CupsPrinter(const std::string& queue) : PrinterSurface(queue, QueueLayout(queue)) {}

void CupsPrinter::CheckReady() {
    if (const auto problem = QueueProblem(DeviceName()))
        Fail(QString::fromStdString(*problem));
}

std::unique_ptr<QTemporaryFile> CupsPrinter::CreateJobFile() {
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                 QStringLiteral("/impaginatore-XXXXXX.pdf"));
    if (!file->open()) {
        Fail(QStringLiteral("cannot create the job file in %1: %2")
                 .arg(QDir::tempPath(), file->errorString()));
    }
    return file;
}

void CupsPrinter::Deliver(QTemporaryFile& file, const JobTicket& ticket) {
    // The queue may have been stopped or removed while the job was drawn.
    CheckReady();
    const Submission sent =
        SubmitPdf(DeviceName(), QFile::encodeName(file.fileName()).toStdString(),
                  ticket.title.toStdString(), ticket.copies);
    if (!sent.error.empty())
        Fail(QString::fromStdString(sent.error));
    lastJobId_ = sent.jobId;
}

}  // namespace impaginatore::host
