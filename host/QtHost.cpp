/*
 * Keeps a list of CUPS queue printers beside one PDF printer, and hands out one of these, or
 * whichever printer was set, as the current one. The queue list is read by the first Printer()
 * call if nothing was set, and again by each Printers() call. The job name is shared state:
 * SetJobName passes it to the printers already listed, and RefreshQueues to queues it adds later.
 */
#include "host/QtHost.h"

#include <QCoreApplication>
#include <QPrinterInfo>

#include "host/FontConversion.h"
#include "surface/HostError.h"

namespace impaginatore::host {

QtHost::QtHost() : pdf_(std::make_shared<PdfFilePrinter>()) {
    const QString application = QCoreApplication::applicationName();
    // Needs pdf_ already made, as SetJobName calls into it.
    SetJobName(application.isEmpty() ? QStringLiteral("Impaginatore") : application);
}

std::shared_ptr<Surface> QtHost::Printer() {
    // CUPS is asked for its default queue only when the current printer is first wanted, and
    // not at all when one is set first: a job to a file never waits for the print server.
    if (!current_) {
        RefreshQueues();
        // Stays the choice unless a queue matches: with queues A and B and default B, current_
        // ends as B.
        current_ = pdf_;
        const QString defaultQueue = QPrinterInfo::defaultPrinterName();
        for (const auto& queue : queues_) {
            if (!defaultQueue.isEmpty() &&
                QString::fromStdString(queue->DeviceName()) == defaultQueue)
                current_ = queue;
        }
    }
    return current_;
}

void QtHost::RefreshQueues() {
    std::vector<std::shared_ptr<CupsPrinter>> queues;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        const std::string queueName = name.toStdString();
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
    // Replaced only now, since the loop searches the old list. A queue no longer listed lives on
    // while current_ or a caller holds it.
    queues_ = std::move(queues);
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
    printers.push_back(pdf_);
    return printers;
}

std::shared_ptr<StdFont> QtHost::NewStdFont() {
    return NewDefaultStdFont();
}

void QtHost::SetJobName(const QString& name) {
    jobName_ = name;
    pdf_->SetJobName(name);
    for (const auto& queue : queues_)
        queue->SetJobName(name);
}

}  // namespace impaginatore::host
