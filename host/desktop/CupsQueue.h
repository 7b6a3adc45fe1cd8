#pragma once

#include <optional>
#include <string>
#include <vector>

namespace impaginatore::host {

// Talks to the CUPS server that libcups is configured for (CUPS_SERVER, client.conf, or the
// local default). Each call opens its own connection and closes it. Every wait for the server
// (connecting, each answer, each part of a document sent) lasts at most the time limit of
// ServerWaits.h and ends early on its interrupt flag; the error then says which. `queue` is a
// destination name, "name" or "name/instance".

// Why the queue cannot take a job now (the server cannot be reached or did not answer, the wait
// was interrupted, there is no such queue, it is stopped or it rejects jobs), or nothing when it
// is ready.
std::optional<std::string> QueueProblem(const std::string& queue);

// The result of handing a PDF document to a queue: the job's id, or why it was not taken.
struct Submission {
    int jobId = 0;
    std::string error;  // empty when the job was accepted
};

// A job option as CUPS names it, "sides" = "two-sided-long-edge", say.
struct JobOption {
    std::string name;
    std::string value;
};

// What a job asks of the queue.
struct JobRequest {
    std::string title;  // the job's name
    int copies = 1;
    std::string media;  // the sheet as a PWG media name ("iso_a4_210x297mm"); empty: none asked
    // More job attributes; they go before the destination's own options of the same names.
    std::vector<JobOption> attributes;
    // The user's own options for this job (lp's -o); they go over every other of the same name,
    // the ones above and the destination's included.
    std::vector<JobOption> userOptions;
};

// Creates a job on `queue` as `request` asks, with the destination's other options (those of
// the user's lpoptions for the queue or, for "name/instance", for the instance) as libcups
// reads them, and sends it the PDF file open for reading as `fd`, from its start (the
// descriptor stays open), its length stated, so that the server drops a document that arrives
// cut off. An instance that no lpoptions file defines is refused. A job that CUPS created but that
// did not arrive whole and confirmed (refused, timed out, interrupted) is cancelled on a new
// connection, waiting at most 5 s for the server to confirm it; the error says whether anything may
// print.
Submission SubmitPdf(const std::string& queue, int fd, const JobRequest& request);

// A queue's default sheet as libcups reads it for the destination (the "media" option the
// user's lpoptions give it, else the queue's media-default, which for a queue with a PPD is the
// PPD's default page size), with its unprintable margins.
struct QueueMedia {
    std::string name;  // the PWG media name; empty when it could not be read
    double widthMm = 0, lengthMm = 0;
    double topMm = 0, bottomMm = 0, leftMm = 0, rightMm = 0;
    std::string problem;  // why it could not be read; empty when it was
};
QueueMedia DefaultMedia(const std::string& queue);

// The PWG media name of a sheet of this size, in millimetres: a standard sheet's name
// ("na_letter_8.5x11in") when it is one, else a custom name that states the size. Empty when
// libcups cannot be loaded.
std::string MediaName(double widthMm, double lengthMm);

// The server's queues as libcups lists them (an instance as "name/instance"), and the default.
struct QueueList {
    std::vector<std::string> names;
    std::string defaultName;  // empty when there is none
    // Why the queues could not be read; empty when they were, and when there is no CUPS at all:
    // no server configured (neither CUPS_SERVER, client.conf nor the program chose one) and none
    // running at the local default, or no libcups.
    std::string problem;
};
QueueList ListQueues();

// Whether the server answers a request within the time limit.
bool ServerAnswers();

}  // namespace impaginatore::host
