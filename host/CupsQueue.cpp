#include "host/CupsQueue.h"

#include <cups/cups.h>

#include <cstdio>
#include <memory>

namespace impaginatore::host {

namespace {
constexpr int kConnectTimeoutMs = 10000;

struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;
using IppMessage = std::unique_ptr<ipp_t, IppDelete>;

// The queue's name without its instance: CUPS keeps instances on the client side only.
std::string QueueName(const std::string& queue) {
    return queue.substr(0, queue.find('/'));
}

std::string ServerName() {
    return cupsServer() ? cupsServer() : "(none)";
}

Connection Connect(std::string& error) {
    Connection http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                 kConnectTimeoutMs, nullptr));
    if (!http)
        error = "the print server " + ServerName() + " cannot be reached";
    return http;
}

std::string LastError(const char* doing) {
    const char* message = cupsLastErrorString();
    return std::string(doing) + ": " + (message ? message : ippErrorString(cupsLastError()));
}

std::string PrinterUri(const std::string& name) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", name.c_str());
    return uri;
}

const char* StateMessage(ipp_t* response) {
    ipp_attribute_t* message = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT);
    const char* text = message ? ippGetString(message, 0, nullptr) : nullptr;
    return text && *text ? text : nullptr;
}
}  // namespace

std::optional<std::string> QueueProblem(const std::string& queue) {
    std::string error;
    Connection http = Connect(error);
    if (!http)
        return error;
    const std::string name = QueueName(queue);
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 PrinterUri(name).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    static const char* const kAttributes[] = {"printer-state", "printer-state-message",
                                              "printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kAttributes)), nullptr, kAttributes);
    IppMessage response(cupsDoRequest(http.get(), request, "/"));  // takes the request
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
        return "there is no such queue on the print server " + ServerName();
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        return LastError("cannot read the queue's state");

    ipp_attribute_t* state = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM);
    if (state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED) {
        const char* why = StateMessage(response.get());
        return std::string("the queue is stopped") + (why ? std::string(": ") + why : "");
    }
    ipp_attribute_t* accepting =
        ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    if (accepting && !ippGetBoolean(accepting, 0))
        return "the queue is not accepting jobs";
    return std::nullopt;
}

Submission SubmitPdf(const std::string& queue, const std::string& path, const std::string& title,
                     int copies) {
    Submission result;
    Connection http = Connect(result.error);
    if (!http)
        return result;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        result.error = "cannot read the job file " + path;
        return result;
    }

    const std::string name = QueueName(queue);
    cups_option_t* options = nullptr;
    int optionCount = 0;
    optionCount = cupsAddIntegerOption("copies", copies, optionCount, &options);
    const int jobId = cupsCreateJob(http.get(), name.c_str(), title.c_str(), optionCount, options);
    cupsFreeOptions(optionCount, options);
    if (jobId <= 0) {
        result.error = LastError("the queue refused the job");
        return result;
    }

    auto fail = [&](const std::string& error) {
        cupsCancelJob2(http.get(), name.c_str(), jobId, 0);
        result.error = error;
        return result;
    };
    if (cupsStartDocument(http.get(), name.c_str(), jobId, title.c_str(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE) {
        return fail(LastError("cannot send the document"));
    }
    char buffer[65536];
    size_t length;
    while ((length = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        if (cupsWriteRequestData(http.get(), buffer, length) != HTTP_STATUS_CONTINUE) {
            cupsFinishDocument(http.get(), name.c_str());
            return fail(LastError("cannot send the document"));
        }
    }
    if (std::ferror(file.get())) {
        cupsFinishDocument(http.get(), name.c_str());
        return fail("cannot read the job file " + path);
    }
    if (cupsFinishDocument(http.get(), name.c_str()) > IPP_STATUS_OK_CONFLICTING) {
        return fail(LastError("the queue did not take the document"));
    }
    result.jobId = jobId;
    return result;
}

}  // namespace impaginatore::host
