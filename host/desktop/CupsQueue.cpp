#include "host/desktop/CupsQueue.h"

#include <cups/cups.h>
#include <cups/pwg.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>

#include "host/desktop/ServerWaits.h"

namespace impaginatore::host {

namespace {
using Clock = std::chrono::steady_clock;

// libcups checks a wait's limit and the interrupt flag each time it has waited this long for the
// server without progress, in seconds.
constexpr double kSliceSeconds = 0.25;
// The longest wait for the server to confirm that it cancelled a job, in seconds: the job was
// interrupted or the server is failing, and the program should end soon.
constexpr double kCancelSeconds = 5;

// libcups and what it brings (GnuTLS, Kerberos, Avahi: some twenty libraries) is loaded the first
// time a queue is asked for or sent a job, not when the program starts: a program that only ever
// prints to PDF files never loads it. Qt's own CUPS support loads the same library when it lists
// the queues.
#define IMPAGINATORE_CUPS_FUNCTIONS(X) \
    X(cupsAddIntegerOption)            \
    X(cupsAddOption)                   \
    X(cupsCancelJob2)                  \
    X(cupsCopyDestInfo)                \
    X(cupsCreateJob)                   \
    X(cupsDoRequest)                   \
    X(cupsEncryption)                  \
    X(cupsFreeDestInfo)                \
    X(cupsFreeDests)                   \
    X(cupsFreeOptions)                 \
    X(cupsFindDestDefault)             \
    X(cupsGetDestMediaByName)          \
    X(cupsGetDestMediaDefault)         \
    X(cupsGetOption)                   \
    X(cupsGetDests2)                   \
    X(cupsGetNamedDest)                \
    X(cupsGetResponse)                 \
    X(cupsLastError)                   \
    X(cupsLastErrorString)             \
    X(cupsServer)                      \
    X(cupsSendRequest)                 \
    X(cupsUser)                        \
    X(cupsWriteRequestData)            \
    X(httpAssembleURI)                 \
    X(httpClose)                       \
    X(httpConnect2)                    \
    X(httpError)                       \
    X(httpReconnect2)                  \
    X(httpSetTimeout)                  \
    X(httpShutdown)                    \
    X(ippAddBoolean)                   \
    X(ippAddInteger)                   \
    X(ippAddString)                    \
    X(ippAddStrings)                   \
    X(ippDelete)                       \
    X(ippErrorString)                  \
    X(ippFindAttribute)                \
    X(ippGetBoolean)                   \
    X(ippGetInteger)                   \
    X(ippGetString)                    \
    X(ippLength)                       \
    X(ippNewRequest)                   \
    X(ippPort)                         \
    X(pwgMediaForSize)

struct CupsLibrary {
#define IMPAGINATORE_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    IMPAGINATORE_CUPS_FUNCTIONS(IMPAGINATORE_CUPS_POINTER)
#undef IMPAGINATORE_CUPS_POINTER
    std::string error;  // why the library is not there; empty when it is
};

CupsLibrary LoadCups() {
    CupsLibrary cups;
    void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);  // kept for the process
    if (!library) {
        const char* why = dlerror();
        cups.error = std::string("the CUPS library cannot be loaded: ") + (why ? why : "");
        return cups;
    }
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
    static const CupsLibrary cups = LoadCups();
    return cups;
}

struct IppDelete {
    void operator()(ipp_t* ipp) const { Cups().ippDelete(ipp); }
};
using IppMessage = std::unique_ptr<ipp_t, IppDelete>;

// The queue's name without its instance: CUPS keeps instances on the client side only.
std::string QueueName(const std::string& queue) {
    return queue.substr(0, queue.find('/'));
}

// The instance part of "name/instance", empty for a plain name.
std::string InstanceName(const std::string& queue) {
    const size_t slash = queue.find('/');
    return slash == std::string::npos ? std::string() : queue.substr(slash + 1);
}

struct DestFree {
    void operator()(cups_dest_t* dest) const { Cups().cupsFreeDests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestFree>;
struct DestInfoFree {
    void operator()(cups_dinfo_t* info) const { Cups().cupsFreeDestInfo(info); }
};
using DestInfo = std::unique_ptr<cups_dinfo_t, DestInfoFree>;

std::string ServerName() {
    const CupsLibrary& cups = Cups();
    if (!cups.error.empty()) {
        const char* variable = std::getenv("CUPS_SERVER");
        return variable && *variable ? variable : "(none)";
    }
    const char* server = cups.cupsServer();
    if (!server)
        return "(none)";
    // libcups keeps the port apart; a host name gets it back, as it tells which server it is.
    if (server[0] == '/' || std::strchr(server, ':'))
        return server;
    return std::string(server) + ":" + std::to_string(cups.ippPort());
}

// Whether a server was chosen rather than left to libcups's default (the local socket when it
// exists, else localhost): by CUPS_SERVER, a client.conf, or the program (cupsSetServer). Only
// then is a server that cannot be reached a fault; otherwise there is simply no CUPS here.
bool ServerConfigured() {
    const char* variable = std::getenv("CUPS_SERVER");
    if (variable && *variable)
        return true;
    const CupsLibrary& cups = Cups();
    if (!cups.error.empty() || !cups.cupsServer())
        return false;
    const std::string server = cups.cupsServer();
    return server != "localhost" && server != "/run/cups/cups.sock" &&
           server != "/var/run/cups/cups.sock";
}

// How a conversation with the server ended early.
enum class Fault { None, NoLibrary, BadSetting, Unreachable, TimedOut, Interrupted };

// The limit of each wait on one connection.
struct WaitLimit {
    double seconds = kDefaultServerTimeout;
    std::string setting;  // named in the message of a wait that runs out; may be empty
    bool interruptible = true;
};

// One connection's current wait, which libcups's timeout callback checks every slice. The end
// is kept: once a wait has ended, every later wait on the connection ends at once.
struct Wait {
    Clock::duration limit{};
    Clock::time_point since;
    bool interruptible = true;
    Fault end = Fault::None;
};

int OnWaitSlice(http_t* http, void* data) {
    Wait& wait = *static_cast<Wait*>(data);
    if (wait.end == Fault::None) {
        if (wait.interruptible && ServerInterrupted())
            wait.end = Fault::Interrupted;
        else if (Clock::now() - wait.since >= wait.limit)
            wait.end = Fault::TimedOut;
        // Nothing more is read: the waits libcups makes without asking (its second's wait for
        // "100 Continue" on every request) then end at once too.
        if (wait.end != Fault::None)
            Cups().httpShutdown(http);
    }
    return wait.end == Fault::None ? 1 : 0;
}

// libcups's connect polls an int it is given and gives up when it is non-zero; the interrupt
// flag is that int (sig_atomic_t is int here), read there after every poll of at most 250 ms.
int* ConnectCancelFlag() {
    static_assert(std::is_same_v<std::sig_atomic_t, int>);
    return const_cast<int*>(ServerInterruptFlag());
}

// A connection to the server, made within the limit, whose every wait has that limit.
class Connection {
  public:
    explicit Connection(const WaitLimit& limit) : wait_(std::make_unique<Wait>()) {
        const CupsLibrary& cups = Cups();
        if (!cups.error.empty()) {
            fault_ = Fault::NoLibrary;
            problem_ = cups.error;
            return;
        }
        if (limit.seconds <= 0) {
            fault_ = Fault::BadSetting;
            return;
        }
        seconds_ = limit.seconds;
        setting_ = limit.setting;
        wait_->limit = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(limit.seconds));
        wait_->interruptible = limit.interruptible;
        if (limit.interruptible && ServerInterrupted()) {
            fault_ = Fault::Interrupted;
            return;
        }
        // Made without connecting (a time of 0), so that the callback is in place before the
        // first byte: TLS, if the server wants it, is a wait too.
        http_ = cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, AF_UNSPEC,
                                  cups.cupsEncryption(), 1, 0, nullptr);
        if (!http_) {
            fault_ = Fault::Unreachable;  // the name does not resolve
            return;
        }
        cups.httpSetTimeout(http_, kSliceSeconds, &OnWaitSlice, wait_.get());
        Restart();
        const double milliseconds = std::min(limit.seconds * 1000, double{INT_MAX});
        if (cups.httpReconnect2(http_, std::max(1, static_cast<int>(milliseconds)),
                                limit.interruptible ? ConnectCancelFlag() : nullptr) != 0) {
            if (limit.interruptible && ServerInterrupted())
                fault_ = Fault::Interrupted;
            else if (cups.httpError(http_) == ETIMEDOUT)
                fault_ = Fault::TimedOut;
            else
                fault_ = Fault::Unreachable;  // refused, or no such socket
            Close();
        }
    }
    ~Connection() { Close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    explicit operator bool() const { return http_ != nullptr; }
    http_t* get() const { return http_; }

    // A new wait begins: the limit counts from now. Called before each request and each part
    // of a document, each of which is progress.
    void Restart() { wait_->since = Clock::now(); }
    // Whether a wait ended the conversation (it ran out or was interrupted), or connecting failed.
    bool Ended() const { return Why() != Fault::None; }
    Fault Why() const { return fault_ != Fault::None ? fault_ : wait_->end; }
    // Hangs up: the server gets nothing more of what was being sent.
    void Close() {
        if (http_)
            Cups().httpClose(http_);
        http_ = nullptr;
    }

    // The fault as a message naming the server; `doing` tells what was interrupted.
    std::string Problem(const std::string& doing = "waiting for") const {
        const std::string server = "the print server " + ServerName();
        switch (Why()) {
            case Fault::NoLibrary:
            case Fault::BadSetting:
                return problem_.empty() ? CurrentServerTimeout().error : problem_;
            case Fault::Unreachable:
                return server + " cannot be reached";
            case Fault::TimedOut:
                return server + " did not answer within " + SecondsText(seconds_) +
                       (setting_.empty() ? "" : " (" + setting_ + ")");
            case Fault::Interrupted:
                return "interrupted while " + doing + " " + server;
            case Fault::None:
                break;
        }
        return {};
    }

  private:
    std::unique_ptr<Wait> wait_;  // libcups holds its address
    http_t* http_ = nullptr;
    Fault fault_ = Fault::None;
    std::string problem_;
    double seconds_ = 0;
    std::string setting_;
};

WaitLimit RequestLimit() {
    const ServerTimeout timeout = CurrentServerTimeout();
    WaitLimit limit;
    limit.seconds = timeout.error.empty() ? timeout.seconds : 0;
    limit.setting = timeout.setting;
    return limit;
}

// For the cancellation of a job: not interruptible (it follows the interrupt) and short.
WaitLimit CancelLimit() {
    WaitLimit limit = RequestLimit();
    if (limit.seconds <= 0 || limit.seconds > kCancelSeconds) {
        limit.seconds = kCancelSeconds;
        limit.setting.clear();
    }
    limit.interruptible = false;
    return limit;
}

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
    return text && *text ? text : nullptr;
}

// Asks the server for its default queue, which it answers at once, for a look at whether it
// answers at all.
bool Answers(Connection& http) {
    const CupsLibrary& cups = Cups();
    ipp_t* request = cups.ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                      cups.cupsUser());
    http.Restart();
    IppMessage response(cups.cupsDoRequest(http.get(), request, "/"));
    return response && !http.Ended();
}

// Asks the server to cancel the job and says how that went, for the end of an error message.
// `whole` tells whether the server may have the whole document (it could then print it).
// The destination `queue` ("name" or "name/instance") as libcups has it for this user: the
// queue's defaults with the options of the lpoptions files for the queue or its instance. Null,
// with `problem` said, when it cannot be had. cupsGetNamedDest makes several requests, each of
// which libcups may wait on again after the limit: a server that does not answer the first is
// not asked the rest.
Dest NamedDest(Connection& http, const std::string& queue, std::string& problem) {
    const std::string name = QueueName(queue);
    const std::string instance = InstanceName(queue);
    if (!Answers(http)) {
        problem = http.Ended() ? http.Problem() : LastError("cannot read the queue");
        return nullptr;
    }
    http.Restart();
    Dest dest(Cups().cupsGetNamedDest(http.get(), name.c_str(),
                                      instance.empty() ? nullptr : instance.c_str()));
    if (http.Ended()) {
        problem = http.Problem();
        return nullptr;
    }
    if (!dest) {
        problem = instance.empty() ? "there is no such queue on the print server " + ServerName()
                                   : "there is no instance \"" + instance + "\" of the queue " +
                                         name + " in the lpoptions files";
    }
    return dest;
}

std::string CancelJob(const std::string& name, int jobId, bool whole) {
    const std::string job = "job " + std::to_string(jobId);
    std::string unconfirmed;
    Connection http(CancelLimit());
    if (http) {
        http.Restart();
        const ipp_status_t status = Cups().cupsCancelJob2(http.get(), name.c_str(), jobId, 0);
        if (!http.Ended() && status <= IPP_STATUS_OK_CONFLICTING)
            return whole ? job + " is cancelled"
                         : "nothing was printed, and " + job + " is cancelled";
        unconfirmed = http.Ended() ? http.Problem() : LastError("the server refused");
    } else {
        unconfirmed = http.Problem();
    }
    return (whole ? job + " may still print" : "nothing was printed") + "; the cancellation of " +
           job + " is not confirmed: " + unconfirmed;
}
}  // namespace

std::optional<std::string> QueueProblem(const std::string& queue) {
    Connection http(RequestLimit());
    if (!http)
        return http.Problem();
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
    http.Restart();
    IppMessage response(cups.cupsDoRequest(http.get(), request, "/"));  // takes the request
    if (http.Ended())
        return http.Problem();
    if (cups.cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
        return "there is no such queue on the print server " + ServerName();
    if (!response || cups.cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        return LastError("cannot read the queue's state");

    ipp_attribute_t* state = cups.ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM);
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

Submission SubmitPdf(const std::string& queue, int fd, const JobRequest& job) {
    const std::string& title = job.title;
    Submission result;
    // A stream of its own over a copy of the descriptor, read from the start.
    const int copy = dup(fd);
    std::unique_ptr<FILE, int (*)(FILE*)> file(copy >= 0 ? fdopen(copy, "rb") : nullptr,
                                               &std::fclose);
    if (!file || std::fseek(file.get(), 0, SEEK_SET) != 0) {
        result.error = std::string("cannot read the job file: ") + std::strerror(errno);
        if (copy >= 0 && !file)
            close(copy);
        return result;
    }
    Connection http(RequestLimit());
    if (!http) {
        result.error = http.Problem();
        return result;
    }
    const CupsLibrary& cups = Cups();
    const std::string name = QueueName(queue);
    const Dest dest = NamedDest(http, queue, result.error);
    if (!dest)
        return result;
    cups_option_t* options = nullptr;
    int optionCount = 0;
    optionCount = cups.cupsAddIntegerOption("copies", job.copies, optionCount, &options);
    if (!job.media.empty())
        optionCount = cups.cupsAddOption("media", job.media.c_str(), optionCount, &options);
    for (const JobOption& option : job.attributes) {
        optionCount =
            cups.cupsAddOption(option.name.c_str(), option.value.c_str(), optionCount, &options);
    }
    for (const JobOption& option : job.userOptions) {
        optionCount =
            cups.cupsAddOption(option.name.c_str(), option.value.c_str(), optionCount, &options);
    }
    // Then every option of the destination that the job does not set itself, as lp sends them,
    // but for those libcups adds to describe the queue (its state, make, URI, markers), which
    // are no job's attributes.
    for (int i = 0; i < dest->num_options; ++i) {
        const cups_option_t& option = dest->options[i];
        const std::string_view optionName = option.name;
        if (optionName.starts_with("printer-") || optionName.starts_with("marker-") ||
            optionName == "device-uri" ||
            cups.cupsGetOption(option.name, optionCount, options) != nullptr)
            continue;
        optionCount = cups.cupsAddOption(option.name, option.value, optionCount, &options);
    }
    http.Restart();
    const int jobId =
        cups.cupsCreateJob(http.get(), name.c_str(), title.c_str(), optionCount, options);
    cups.cupsFreeOptions(optionCount, options);
    if (http.Ended()) {
        result.error = http.Problem("creating the job on");
        return result;
    }
    if (jobId <= 0) {
        result.error = LastError("the queue refused the job");
        return result;
    }

    // The job exists on the server but has not arrived whole: it is cancelled, on a connection
    // of its own, after this one is closed so that the server gets no more of the document.
    auto fail = [&](const std::string& error, bool whole) {
        http.Close();
        result.error = error + "; " + CancelJob(name, jobId, whole);
        return result;
    };
    auto sendingError = [&](const char* doing) {
        return http.Ended() ? http.Problem("sending the job to") : LastError(doing);
    };
    // The document goes with its length stated, not in chunks: the server reads a cut-off
    // chunked upload as a whole one and prints what it got, but drops a body shorter than its
    // length. A job interrupted here therefore prints nothing, whatever happens to its
    // cancellation.
    struct stat status {};
    if (fstat(fileno(file.get()), &status) != 0)
        return fail(std::string("cannot read the job file: ") + std::strerror(errno), false);
    const std::string resource = "/printers/" + name;
    ipp_t* request = cups.ippNewRequest(IPP_OP_SEND_DOCUMENT);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                      PrinterUri(name).c_str());
    cups.ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                      cups.cupsUser());
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr,
                      title.c_str());
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                      CUPS_FORMAT_PDF);
    cups.ippAddBoolean(request, IPP_TAG_OPERATION, "last-document", 1);
    http.Restart();
    const http_status_t started =
        cups.cupsSendRequest(http.get(), request, resource.c_str(),
                             cups.ippLength(request) + static_cast<size_t>(status.st_size));
    cups.ippDelete(request);
    if (started != HTTP_STATUS_CONTINUE)
        return fail(sendingError("cannot send the document"), false);
    char buffer[65536];
    size_t length;
    while ((length = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        // The flag is looked at between parts too: a server that takes every part at once
        // never makes libcups wait.
        if (ServerInterrupted()) {
            return fail("interrupted while sending the job to the print server " + ServerName(),
                        false);
        }
        http.Restart();
        if (cups.cupsWriteRequestData(http.get(), buffer, length) != HTTP_STATUS_CONTINUE)
            return fail(sendingError("cannot send the document"), false);
    }
    if (std::ferror(file.get()))
        return fail(std::string("cannot read the job file: ") + std::strerror(errno), false);
    if (ServerInterrupted()) {
        return fail("interrupted while sending the job to the print server " + ServerName(), false);
    }
    // What is left of the document goes out as the answer is awaited; the server may then
    // hold it whole.
    http.Restart();
    IppMessage answer(cups.cupsGetResponse(http.get(), resource.c_str()));
    if (http.Ended())
        return fail(http.Problem("sending the job to"), true);
    if (cups.cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        return fail(LastError("the queue did not take the document"), true);
    result.jobId = jobId;
    return result;
}

QueueList ListQueues() {
    QueueList list;
    Connection http(RequestLimit());
    if (!http) {
        const bool noCups = http.Why() == Fault::NoLibrary || http.Why() == Fault::Unreachable;
        if (!noCups || ServerConfigured())
            list.problem = http.Problem();
        return list;
    }
    // cupsGetDests2 makes several requests, and libcups waits up to a second for each before
    // the limit is looked at: a server that does not answer the first is not asked the rest.
    if (!Answers(http) && http.Ended()) {
        list.problem = http.Problem();
        return list;
    }
    const CupsLibrary& cups = Cups();
    cups_dest_t* dests = nullptr;
    http.Restart();
    const int count = cups.cupsGetDests2(http.get(), &dests);
    if (http.Ended()) {
        cups.cupsFreeDests(count, dests);
        list.problem = http.Problem();
        return list;
    }
    // A server without queues answers "not found".
    if (count == 0 && cups.cupsLastError() > IPP_STATUS_OK_CONFLICTING &&
        cups.cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
        list.problem = "the print server " + ServerName() + ": " + LastError("cannot list queues");
        return list;
    }
    for (int i = 0; i < count; ++i) {
        std::string name = dests[i].name;
        if (dests[i].instance)
            name += std::string("/") + dests[i].instance;
        if (dests[i].is_default && list.defaultName.empty())
            list.defaultName = name;
        list.names.push_back(std::move(name));
    }
    cups.cupsFreeDests(count, dests);
    return list;
}

QueueMedia DefaultMedia(const std::string& queue) {
    QueueMedia media;
    Connection http(RequestLimit());
    if (!http) {
        media.problem = http.Problem();
        return media;
    }
    const CupsLibrary& cups = Cups();
    const Dest dest = NamedDest(http, queue, media.problem);
    if (!dest)
        return media;
    http.Restart();
    const DestInfo info(cups.cupsCopyDestInfo(http.get(), dest.get()));
    if (http.Ended() || !info) {
        media.problem = http.Ended() ? http.Problem() : LastError("cannot read the queue's media");
        return media;
    }
    // The user's choice (lpoptions' "media") first, then the queue's media-default; libcups's
    // own cupsGetDestMediaDefault looks only at the first and otherwise answers Letter.
    std::string wanted;
    if (const char* option = cups.cupsGetOption("media", dest->num_options, dest->options)) {
        wanted = option;
    } else if (ipp_attribute_t* fallback =
                   cups.cupsFindDestDefault(http.get(), dest.get(), info.get(), "media")) {
        const char* value = cups.ippGetString(fallback, 0, nullptr);
        wanted = value ? value : "";
    }
    cups_size_t size{};
    http.Restart();
    const bool found = (!wanted.empty() && cups.cupsGetDestMediaByName(
                                               http.get(), dest.get(), info.get(), wanted.c_str(),
                                               CUPS_MEDIA_FLAGS_DEFAULT, &size)) ||
                       cups.cupsGetDestMediaDefault(http.get(), dest.get(), info.get(),
                                                    CUPS_MEDIA_FLAGS_DEFAULT, &size);
    if (!found || http.Ended()) {
        media.problem =
            http.Ended() ? http.Problem() : LastError("cannot read the queue's default media");
        return media;
    }
    // libcups gives sizes in hundredths of millimetres.
    media.name = size.media;
    media.widthMm = size.width / 100.0;
    media.lengthMm = size.length / 100.0;
    media.topMm = size.top / 100.0;
    media.bottomMm = size.bottom / 100.0;
    media.leftMm = size.left / 100.0;
    media.rightMm = size.right / 100.0;
    return media;
}

std::string MediaName(double widthMm, double lengthMm) {
    const CupsLibrary& cups = Cups();
    if (!cups.error.empty())
        return {};
    const pwg_media_t* media = cups.pwgMediaForSize(static_cast<int>(std::lround(widthMm * 100)),
                                                    static_cast<int>(std::lround(lengthMm * 100)));
    return media && media->pwg ? media->pwg : std::string();
}

bool ServerAnswers() {
    Connection http(RequestLimit());
    return http && Answers(http);
}

}  // namespace impaginatore::host
