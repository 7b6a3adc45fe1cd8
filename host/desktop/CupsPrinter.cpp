#include "host/desktop/CupsPrinter.h"

#include <QDir>
#include <QPageSize>

#include "host/desktop/CupsQueue.h"

namespace impaginatore::host {

namespace {
// The queue's default sheet and its unprintable margins, in portrait, as libcups reads them for
// the destination (the user's lpoptions, else the queue's default media). A queue that cannot be
// read gets an A4 sheet, and fails when it is asked to print.
QPageLayout QueueLayout(const std::string& queue) {
    const QPageLayout unseen(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    const QueueMedia media = DefaultMedia(queue);
    if (!media.problem.empty() || media.widthMm <= 0 || media.lengthMm <= 0)
        return unseen;
    // A standard sheet by its id when it is one, so that its name and exact size are Qt's.
    const QPageSize size(QSizeF(media.widthMm, media.lengthMm), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    const QMarginsF margins(media.leftMm, media.topMm, media.rightMm, media.bottomMm);
    QPageLayout layout(size, QPageLayout::Portrait, margins, QPageLayout::Millimeter);
    return layout.isValid() ? layout : unseen;
}

// The job attributes that carry `choices` to CUPS: "sides", "print-color-mode",
// "multiple-document-handling" and "page-ranges", each only when chosen.
std::vector<JobOption> JobAttributes(const JobChoices& choices) {
    std::vector<JobOption> attributes;
    switch (choices.sides) {
        case Sides::DeviceDefault:
            break;
        case Sides::OneSided:
            attributes.push_back({"sides", "one-sided"});
            break;
        case Sides::LongEdge:
            attributes.push_back({"sides", "two-sided-long-edge"});
            break;
        case Sides::ShortEdge:
            attributes.push_back({"sides", "two-sided-short-edge"});
            break;
    }
    if (choices.colour)
        attributes.push_back({"print-color-mode", *choices.colour ? "color" : "monochrome"});
    if (choices.collate) {
        attributes.push_back({"multiple-document-handling",
                              *choices.collate ? "separate-documents-collated-copies"
                                               : "separate-documents-uncollated-copies"});
    }
    if (!choices.pages.empty()) {
        std::string ranges;
        for (const PageRange& range : choices.pages) {
            if (!ranges.empty())
                ranges += ',';
            ranges += std::to_string(range.first) + "-" + std::to_string(range.last);
        }
        attributes.push_back({"page-ranges", ranges});
    }
    return attributes;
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
    JobRequest request;
    request.title = ticket.title.toStdString();
    request.copies = ticket.copies;
    // The job's sheet, so that the queue prints it on that paper rather than fitting the pages
    // to its default one.
    const QSizeF sheet = ticket.pageSize.size(QPageSize::Millimeter);
    request.media = MediaName(sheet.width(), sheet.height());
    request.attributes = JobAttributes(ticket.choices);
    for (const auto& [name, value] : ticket.deviceOptions)
        request.userOptions.push_back({name, value});
    const Submission sent = SubmitPdf(DeviceName(), file.Descriptor(), request);
    if (!sent.error.empty())
        Fail(QString::fromStdString(sent.error));
    lastJobId_ = sent.jobId;
}

}  // namespace impaginatore::host
