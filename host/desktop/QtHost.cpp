/*
 * Keeps the printers a job can go to and picks the current one. Reading the queues updates the
 * list, the default's name and the problem text together, and the default printer is worked out
 * from these. Printer objects are shared and reused between successful reads, because callers may
 * hold them. Each printer has the job name set on it, both when the name changes and when a
 * printer is made later.
 */
#include "host/desktop/QtHost.h"

#include <QCoreApplication>

#include "host/desktop/CupsQueue.h"
#include "host/printing/FontConversion.h"
#include "surface/HostError.h"

namespace impaginatore::host {

QtHost::QtHost() : pdf_(std::make_shared<PdfFilePrinter>()) {
    const QString application = QCoreApplication::applicationName();
    SetJobName(application.isEmpty() ? QStringLiteral("Impaginatore") : application);
}

std::shared_ptr<Surface> QtHost::Printer() {
    // CUPS is asked for its default queue only when the current printer is first wanted, and
    // not at all when one is set first: a job to a file never waits for the print server.
    if (!current_) {
        RefreshQueues();
        current_ = DefaultPrinter();
    }
    return current_;
}

std::shared_ptr<Surface> QtHost::DefaultPrinter() const {
    // Checked first: after a failed read the queue list is empty, and the PDF printer would be
    // picked instead.
    if (!queuesProblem_.empty())
        return unreachable_;
    for (const auto& queue : queues_) {
        if (!defaultQueue_.empty() && queue->DeviceName() == defaultQueue_)
            return queue;
    }
    return pdf_;
}

void QtHost::RefreshQueues() {
    QueueList list = ListQueues();
    queuesProblem_ = std::move(list.problem);
    defaultQueue_ = std::move(list.defaultName);
    if (!queuesProblem_.empty()) {
        // Made once and kept, so the comparison with current_ below still holds after repeated
        // failures.
        if (!unreachable_) {
            unreachable_ = std::make_shared<UnreachableServerPrinter>(queuesProblem_);
            unreachable_->SetJobName(jobName_);
        }
        unreachable_->SetProblem(queuesProblem_);
        queues_.clear();
        return;
    }
    // Follows the order just read, reusing objects by name: with A known and A, B read, A is kept
    // and B is made. A queue no longer listed is dropped.
    std::vector<std::shared_ptr<CupsPrinter>> queues;
    for (const std::string& queueName : list.names) {
        std::shared_ptr<CupsPrinter> queue;
        for (const auto& known : queues_) {
            if (known->DeviceName() == queueName)
                queue = known;
        }
        if (!queue) {
            queue = std::make_shared<CupsPrinter>(queueName);
            queue->SetJobName(jobName_);
        }
        queues.push_back(std::move(queue));
    }
    queues_ = std::move(queues);
    // Comes after queues_ is replaced, since the default is looked up there. A current queue that
    // has vanished stays current.
    if (current_ && current_ == unreachable_)
        current_ = DefaultPrinter();
}

void QtHost::SetPrinter(std::shared_ptr<Surface> printer) {
    if (!printer) {
        throw HostError(ErrorCode::InvalidArgument, "the current printer cannot be nothing");
    }
    current_ = std::move(printer);
}

std::vector<std::shared_ptr<Surface>> QtHost::Printers() {
    RefreshQueues();
    std::vector<std::shared_ptr<Surface>> printers(queues_.begin(), queues_.end());
    if (!queuesProblem_.empty())
        printers.push_back(unreachable_);
    printers.push_back(pdf_);
    return printers;
}

std::shared_ptr<ApplicationPrinter> QtHost::WrapPrinter(QPrinter& printer) const {
    auto wrapped = std::make_shared<ApplicationPrinter>(printer);
    wrapped->SetJobName(jobName_);
    return wrapped;
}

std::shared_ptr<StdFont> QtHost::NewStdFont() {
    return NewDefaultStdFont();
}

void QtHost::SetJobName(const QString& name) {
    jobName_ = name;
    pdf_->SetJobName(name);
    for (const auto& queue : queues_)
        queue->SetJobName(name);
    if (unreachable_)
        unreachable_->SetJobName(name);
}

}  // namespace impaginatore::host
