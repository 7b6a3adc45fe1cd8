/*
 * Asks a CUPS server whether a queue can take a job, and sends PDF documents to it, through
 * function pointers looked up in libcups at run time. Both public functions begin with Connect,
 * which loads the library on first use and turns a load failure into an ordinary error text. The
 * other helpers call through the pointers unchecked, so they must run after Connect has found the
 * library. The table of pointers is shared by the whole process, while connections and responses
 * belong to one call and are released by their unique_ptr.
 */
#include "host/CupsQueue.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace impaginatore::host {

namespace {
constexpr int kConnectTimeoutMs = 10000;

// libcups and what it brings (GnuTLS, Kerberos, Avahi: some twenty libraries) is loaded the first
// time a queue is asked for or sent a job, not when the program starts: a program that only ever
// prints to PDF files never loads it. Qt's own CUPS support loads the same library when it lists
// the queues.
#define IMPAGINATORE_CUPS_FUNCTIONS(X) \
    X(cupsAddIntegerOption)            \
    X(cupsCancelJob2)                  \
    X(cupsCreateJob)                   \
    X(cupsDoRequest)                   \
    X(cupsEncryption)                  \
    X(cupsFinishDocument)              \
    X(cupsFreeOptions)                 \
    X(cupsLastError)                   \
    X(cupsLastErrorString)             \
    X(cupsServer)                      \
    X(cupsStartDocument)               \
    X(cupsUser)                        \
    X(cupsWriteRequestData)            \
    X(httpAssembleURI)                 \
    X(httpClose)                       \
    X(httpConnect2)                    \
    X(ippAddString)                    \
    X(ippAddStrings)                   \
    X(ippDelete)                       \
    X(ippErrorString)                  \
    X(ippFindAttribute)                \
    X(ippGetBoolean)                   \
    X(ippGetInteger)                   \
    X(ippGetString)                    \
    X(ippNewRequest)                   \
    X(ippPort)

struct CupsLibrary {
// The operand of decltype is not evaluated, so each pointer takes the exact type declared in
// cups.h without making the program link to libcups. The leading :: is needed because the member
// has the same name as the function.
#define IMPAGINATORE_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    IMPAGINATORE_CUPS_FUNCTIONS(IMPAGINATORE_CUPS_POINTER)
#undef IMPAGINATORE_CUPS_POINTER
    std::string error;  // why the library is not there; empty when it is
};

CupsLibrary LoadCups() {
    CupsLibrary cups;
    // RTLD_NOW makes unresolved symbols fail here rather than at some later call, and RTLD_LOCAL
    // keeps the library's symbols out of the lookups of libraries loaded afterwards.
    void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);  // kept for the process
    if (!library) {
        const char* why = dlerror();
        cups.error = std::string("the CUPS library cannot be loaded: ") + (why ? why : "");
        return cups;
    }
// Stops at the first name not found, which leaves the later pointers null; a table with a
// non-empty error must therefore not be called through.
#define IMPAGINATORE_CUPS_RESOLVE(name)                                     \
    cups.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    if (!cups.name) {                                                       \
        cups.error = "the CUPS library lacks " #name;                       \
        return cups;                                                        \
    }
    IMPAGINATORE_CUPS_FUNCTIONS(IMPAGINATORE_CUPS_RESOLVE)
#undef IMPAGINATORE_CUPS_RESOLVE
    return cups;
}

const CupsLibrary& Cups() {
    // Initialised once, even with several threads; a failed load is kept too, so it is not tried
    // again while the process runs.
    static const CupsLibrary cups = LoadCups();
    return cups;
}

// unique_ptr skips its deleter for a null pointer, so this runs just for a connection that the
// loaded library itself made.
struct HttpClose {
    void operator()(http_t* http) const { Cups().httpClose(http); }
};
struct IppDelete {
    void operator()(ipp_t* ipp) const { Cups().ippDelete(ipp); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;
using IppMessage = std::unique_ptr<ipp_t, IppDelete>;

// The queue's name without its instance: CUPS keeps instances on the client side only.
std::string QueueName(const std::string& queue) {
    // "office/duplex" gives "office"; without a slash find returns npos and the whole name is
    // kept.
    return queue.substr(0, queue.find('/'));
}

std::string ServerName() {
    const CupsLibrary& cups = Cups();
    return cups.cupsServer() ? cups.cupsServer() : "(none)";
}

Connection Connect(std::string& error) {
    const CupsLibrary& cups = Cups();
    if (!cups.error.empty()) {
        error = cups.error;
        return nullptr;
    }
    // AF_UNSPEC allows IPv4 and IPv6, the 1 asks for a blocking connection, and the attempt is
    // given up after 10000 ms.
    Connection http(cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, AF_UNSPEC,
                                      cups.cupsEncryption(), 1, kConnectTimeoutMs, nullptr));
    if (!http)
        error = "the print server " + ServerName() + " cannot be reached";
    return http;
}

// Reads the status libcups keeps from its latest request, so it has to be called before another
// request replaces it.
std::string LastError(const char* doing) {
    const CupsLibrary& cups = Cups();
    const char* message = cups.cupsLastErrorString();
    return std::string(doing) + ": " +
           (message ? message : cups.ippErrorString(cups.cupsLastError()));
}

std::string PrinterUri(const std::string& name) {
    const CupsLibrary& cups = Cups();
    const std::string resource = "/printers/" + name;
    char uri[HTTP_MAX_URI];
    cups.httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                         cups.ippPort(), resource.c_str());
    return uri;
}

const char* StateMessage(ipp_t* response) {
    const CupsLibrary& cups = Cups();
    ipp_attribute_t* message =
        cups.ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT);
    const char* text = message ? cups.ippGetString(message, 0, nullptr) : nullptr;
    // An empty message counts as none. The text belongs to the response and must be copied before
    // that is deleted.
    return text && *text ? text : nullptr;
}
}  // namespace

std::optional<std::string> QueueProblem(const std::string& queue) {
    std::string error;
    Connection http = Connect(error);
    if (!http)
        return error;
    const CupsLibrary& cups = Cups();
    const std::string name = QueueName(queue);
    ipp_t* request = cups.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                      PrinterUri(name).c_str());
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                      cups.cupsUser());
    static const char* const kAttributes[] = {"printer-state", "printer-state-message",
                                              "printer-is-accepting-jobs"};
    cups.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                       static_cast<int>(std::size(kAttributes)), nullptr, kAttributes);
    IppMessage response(cups.cupsDoRequest(http.get(), request, "/"));  // takes the request
    // Tested before the general check below, which this status would also meet, so that a missing
    // queue gets its own message.
    if (cups.cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
        return "there is no such queue on the print server " + ServerName();
    // The statuses up to IPP_STATUS_OK_CONFLICTING are the successful ones, including those where
    // the server ignored or substituted some attributes.
    if (!response || cups.cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        return LastError("cannot read the queue's state");

    ipp_attribute_t* state = cups.ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM);
    // An attribute the server left out is not held against the queue, here and for
    // printer-is-accepting-jobs below.
    if (state && cups.ippGetInteger(state, 0) == IPP_PSTATE_STOPPED) {
        const char* why = StateMessage(response.get());
        return std::string("the queue is stopped") + (why ? std::string(": ") + why : "");
    }
    ipp_attribute_t* accepting =
        cups.ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    if (accepting && !cups.ippGetBoolean(accepting, 0))
        return "the queue is not accepting jobs";
    return std::nullopt;
}

Submission SubmitPdf(const std::string& queue, int fd, const std::string& title, int copies) {
    Submission result;
    Connection http = Connect(result.error);
    if (!http)
        return result;
    const CupsLibrary& cups = Cups();
    // A stream of its own over a copy of the descriptor, read from the start.
    const int copy = dup(fd);
    // The duplicate shares its file offset with fd, hence the seek to the start; reading moves the
    // caller's position as well.
    std::unique_ptr<FILE, int (*)(FILE*)> file(copy >= 0 ? fdopen(copy, "rb") : nullptr,
                                               &std::fclose);
    if (!file || std::fseek(file.get(), 0, SEEK_SET) != 0) {
        result.error = std::string("cannot read the job file: ") + std::strerror(errno);
        // Without a stream nothing owns the duplicate, so it is closed by hand, after errno has
        // been read because close may change it. Once the stream exists, fclose closes the
        // duplicate.
        if (copy >= 0 && !file)
            close(copy);
        return result;
    }

    const std::string name = QueueName(queue);
    cups_option_t* options = nullptr;
    int optionCount = 0;
    optionCount = cups.cupsAddIntegerOption("copies", copies, optionCount, &options);
    const int jobId =
        cups.cupsCreateJob(http.get(), name.c_str(), title.c_str(), optionCount, options);
    cups.cupsFreeOptions(optionCount, options);
    // Zero means that no job was created, so there is nothing to cancel yet; from here on,
    // failures go through fail.
    if (jobId <= 0) {
        result.error = LastError("the queue refused the job");
        return result;
    }

    // The caller builds the error text before this body runs, so cancelling the job cannot replace
    // the status that LastError reports. The job id in the result stays 0.
    auto fail = [&](const std::string& error) {
        cups.cupsCancelJob2(http.get(), name.c_str(), jobId, 0);
        result.error = error;
        return result;
    };
    // The final 1 marks this as the job's last document; HTTP_STATUS_CONTINUE means the server is
    // ready for the data.
    if (cups.cupsStartDocument(http.get(), name.c_str(), jobId, title.c_str(), CUPS_FORMAT_PDF,
                               1) != HTTP_STATUS_CONTINUE) {
        return fail(LastError("cannot send the document"));
    }
    char buffer[65536];
    size_t length;
    // Sends the file in pieces of at most 65536 bytes: 150000 bytes go as 65536, 65536 and 18928.
    while ((length = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        if (cups.cupsWriteRequestData(http.get(), buffer, length) != HTTP_STATUS_CONTINUE) {
            cups.cupsFinishDocument(http.get(), name.c_str());
            return fail(LastError("cannot send the document"));
        }
    }
    // fread returns 0 at a read error as well as at the end; without this test a truncated PDF
    // would pass for a complete one.
    if (std::ferror(file.get())) {
        cups.cupsFinishDocument(http.get(), name.c_str());
        return fail(std::string("cannot read the job file: ") + std::strerror(errno));
    }
    if (cups.cupsFinishDocument(http.get(), name.c_str()) > IPP_STATUS_OK_CONFLICTING) {
        return fail(LastError("the queue did not take the document"));
    }
    result.jobId = jobId;
    return result;
}

}  // namespace impaginatore::host
