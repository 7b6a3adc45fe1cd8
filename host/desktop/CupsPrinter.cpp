#include "host/desktop/CupsPrinter.h"

#include <QDir>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "host/desktop/CupsQueue.h"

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

std::unique_ptr<JobFile> CupsPrinter::CreateJobFile() {
    // Unnamed, and read back through its descriptor for the upload: kill -9 cannot leave it
    // behind, and no other program can open or replace it by name.
    try {
        return JobFile::Anonymous(QDir::tempPath());
    } catch (const JobFileError& error) {
        Fail(QStringLiteral("cannot create the job file in %1: %2")
                 .arg(QDir::tempPath(), QString::fromStdString(error.what())));
    }
}

void CupsPrinter::Deliver(JobFile& file, const JobTicket& ticket) {
    // The queue may have been stopped or removed while the job was drawn.
    CheckReady();
    const Submission sent =
        SubmitPdf(DeviceName(), file.Descriptor(), ticket.title.toStdString(), ticket.copies);
    if (!sent.error.empty())
        Fail(QString::fromStdString(sent.error));
    lastJobId_ = sent.jobId;
}

}  // namespace impaginatore::host
