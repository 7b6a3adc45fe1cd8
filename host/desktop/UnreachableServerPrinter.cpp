/*
 * A printer whose job steps all end in Fail with the stored problem text, so no job file is
 * created or delivered.
 */
#include "host/desktop/UnreachableServerPrinter.h"

#include <QPageSize>

namespace impaginatore::host {

UnreachableServerPrinter::UnreachableServerPrinter(std::string problem)
    : PrinterSurface(kDeviceName,
                     QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF())),
      problem_(std::move(problem)) {}

// problem_ is read at each call, so text replaced through SetProblem shows in the next failure.
void UnreachableServerPrinter::CheckReady() {
    Fail(QString::fromStdString(problem_));
}

std::unique_ptr<JobFile> UnreachableServerPrinter::CreateJobFile() {
    Fail(QString::fromStdString(problem_));
}

void UnreachableServerPrinter::Deliver(JobFile&, const JobTicket&) {
    Fail(QString::fromStdString(problem_));
}

}  // namespace impaginatore::host
