#include "host/desktop/ApplicationPrinter.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <algorithm>
#include <optional>
#include <vector>

#include "host/desktop/CupsQueue.h"
#include "surface/HostError.h"

namespace impaginatore::host {

namespace {
// The QPrinter's duplex as CUPS's "sides"; nothing for Qt's "auto", which leaves the queue's
// default.
std::optional<std::string> SidesOf(QPrinter::DuplexMode duplex) {
    switch (duplex) {
        case QPrinter::DuplexNone:
            return "one-sided";
        case QPrinter::DuplexLongSide:
            return "two-sided-long-edge";
        case QPrinter::DuplexShortSide:
            return "two-sided-short-edge";
        case QPrinter::DuplexAuto:
            break;
    }
    return std::nullopt;
}

QString Shown(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}
}  // namespace

// The base's own sheet is never used: PageLayout reads the QPrinter's.
ApplicationPrinter::ApplicationPrinter(QPrinter& printer)
    : PrinterSurface(std::string(), QPageLayout()), printer_(printer) {}

QPageLayout ApplicationPrinter::PageLayout() const {
    // fullPage() is the layout's FullPageMode, whose printable area is the whole sheet.
    return printer_.pageLayout();
}

QString ApplicationPrinter::JobTitle() const {
    const QString document = printer_.docName();
    return document.isEmpty() ? JobName() : document;
}

int16_t ApplicationPrinter::Orientation() const {
    return printer_.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
}

void ApplicationPrinter::SetOrientation(int16_t orientation) {
    if (orientation != 1 && orientation != 2) {
        throw HostError(ErrorCode::InvalidArgument,
                        "orientation must be 1 (portrait) or 2 (landscape), not " +
                            std::to_string(orientation));
    }
    printer_.setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void ApplicationPrinter::SetPageSize(const QPageSize& size) {
    if (!size.isValid() || !printer_.setPageSize(size)) {
        throw HostError(ErrorCode::InvalidArgument,
                        "the printer does not take the sheet " + size.name().toStdString());
    }
}

int16_t ApplicationPrinter::Copies() const {
    const int copies = printer_.copyCount();
    return static_cast<int16_t>(std::clamp(copies, 1, 32767));
}

void ApplicationPrinter::SetCopies(int16_t copies) {
    if (copies < 1) {
        throw HostError(ErrorCode::InvalidArgument,
                        "copies must be at least 1, not " + std::to_string(copies));
    }
    printer_.setCopyCount(copies);
}

ApplicationPrinter::Destination ApplicationPrinter::CurrentDestination() const {
    Destination destination;
    destination.grey = printer_.colorMode() == QPrinter::GrayScale;
    const QString file = printer_.outputFileName();
    if (!file.isEmpty())
        destination.file = QFile::encodeName(file).toStdString();
    else if (printer_.outputFormat() == QPrinter::NativeFormat)
        destination.queue = printer_.printerName().toStdString();
    return destination;
}

std::string ApplicationPrinter::DeviceName() const {
    const Destination destination = jobUnderway_ ? job_ : CurrentDestination();
    if (!destination.file.empty())
        return destination.file.native();
    return destination.queue;
}

void ApplicationPrinter::CheckReady() {
    jobUnderway_ = false;  // a new job: the last one, if it failed, is over
    const Destination destination = CurrentDestination();
    if (destination.file.empty() && destination.queue.empty()) {
        Fail(printer_.outputFormat() == QPrinter::PdfFormat
                 ? QStringLiteral("the QPrinter prints to PDF but has no output file")
                 : QStringLiteral("the QPrinter has neither an output file nor a printer"));
    }
    if (!destination.queue.empty()) {
        if (const auto problem = QueueProblem(destination.queue))
            Fail(QString::fromStdString(*problem));
    }
}

std::unique_ptr<JobFile> ApplicationPrinter::CreateJobFile() {
    job_ = CurrentDestination();
    jobUnderway_ = true;
    if (!job_.file.empty()) {
        try {
            return JobFile::Replacing(job_.file);
        } catch (const JobFileError& error) {
            Fail(QStringLiteral("cannot write the PDF file %1: %2")
                     .arg(Shown(job_.file), QString::fromStdString(error.what())));
        }
    }
    // For a queue: unnamed, read back through its descriptor for the upload, as CupsPrinter's.
    try {
        return JobFile::Anonymous(QDir::tempPath());
    } catch (const JobFileError& error) {
        Fail(QStringLiteral("cannot create the job file in %1: %2")
                 .arg(QDir::tempPath(), QString::fromStdString(error.what())));
    }
}

void ApplicationPrinter::Deliver(JobFile& file, const JobTicket& ticket) {
    // The job is over when this returns or raises.
    struct Over {
        bool& underway;
        ~Over() { underway = false; }
    } over{jobUnderway_};
    if (!job_.file.empty()) {
        // rename(2) replaces the target in one step: readers see the old file or the new one.
        try {
            file.Commit();
        } catch (const JobFileError& error) {
            Fail(QStringLiteral("cannot save the PDF file %1: %2")
                     .arg(Shown(job_.file), QString::fromStdString(error.what())));
        }
        lastFile_ = Shown(job_.file);
        return;
    }
    // The queue may have been stopped or removed while the job was drawn.
    if (const auto problem = QueueProblem(job_.queue))
        Fail(QString::fromStdString(*problem));
    JobRequest request;
    request.title = ticket.title.toStdString();
    request.copies = ticket.copies;
    // The QPrinter's sheet, so that the queue prints on it rather than fitting it to its own.
    const QSizeF sheet = ticket.pageSize.size(QPageSize::Millimeter);
    request.media = MediaName(sheet.width(), sheet.height());
    if (const auto sides = SidesOf(printer_.duplex()))
        request.attributes.push_back({"sides", *sides});
    request.attributes.push_back({"print-color-mode", job_.grey ? "monochrome" : "color"});
    const Submission sent = SubmitPdf(job_.queue, file.Descriptor(), request);
    if (!sent.error.empty())
        Fail(QString::fromStdString(sent.error));
    lastJobId_ = sent.jobId;
}

}  // namespace impaginatore::host
