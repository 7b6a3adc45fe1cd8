#pragma once

#include <optional>
#include <string>

namespace impaginatore::host {

// Talks to the CUPS server that libcups is configured for (CUPS_SERVER, client.conf, or the
// local default). Each call opens its own connection, with a bounded connect time, and closes it.
// `queue` is a destination name, "name" or "name/instance".

// Why the queue cannot take a job now (the server is unreachable, there is no such queue, it is
// stopped or it rejects jobs), or nothing when it is ready.
std::optional<std::string> QueueProblem(const std::string& queue);

// The result of handing a PDF document to a queue: the job's id, or why it was not taken.
struct Submission {
    int jobId = 0;
    std::string error;  // empty when the job was accepted
};

// Creates a job named `title` with `copies` copies on `queue` and sends it the PDF file open
// for reading as `fd`, from its start (the descriptor stays open). A job that CUPS created but
// could not complete is cancelled, so nothing half-sent is printed.
Submission SubmitPdf(const std::string& queue, int fd, const std::string& title, int copies);

}  // namespace impaginatore::host
