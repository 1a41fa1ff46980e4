/*
 * Lists the print queues through libcups and puts a raw job on one of them. Each public call opens
 * a connection of its own with Connect(), and the smart pointers close it and free the answers on
 * every return path. PrintRaw() goes through fixed steps: check the queue, create the job, start
 * the document, write the data, finish it, and cancel the job if a step after its creation failed.
 * The reason for a failure comes from the last status that libcups keeps, so it is read before the
 * next request overwrites it.
 */
#include "link/PrintQueues.h"

#include <cups/cups.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// The longest the print system may take to accept a connection, and to answer one request.
constexpr int kConnectTimeoutMs = 5000;
constexpr double kAnswerTimeoutSeconds = 10.0;

struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Http = std::unique_ptr<http_t, HttpClose>;
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

// A connection to the print system, or null with `error` saying why.
Http Connect(QString& error) {
    int cancel = 0;
    // The 1 asks for a blocking connect, limited by kConnectTimeoutMs; `cancel` stays 0, so
    // nothing else ends the attempt early.
    Http http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                           kConnectTimeoutMs, &cancel));
    if (!http) {
        error = QString::fromUtf8(cupsServer()) + QStringLiteral(": ") +
                QString::fromLocal8Bit(std::strerror(errno));
        return http;
    }
    // A request that gets no answer in time is given up rather than waited for.
    httpSetTimeout(
        http.get(), kAnswerTimeoutSeconds, [](http_t*, void*) { return 0; }, nullptr);
    return http;
}

// libcups keeps this text per thread and replaces it with each request, so call this right after
// the request that failed, on the same thread.
QString LastError() {
    return QString::fromUtf8(cupsLastErrorString());
}

// The print system could not be asked at all, as opposed to answering with a refusal.
bool NotReached(ipp_status_t status) {
    // libcups itself sets these codes when a request fails on the way, for example when the
    // connection is refused or lost.
    return status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL;
}

// Reads only the first value of the attribute. One that holds no string gives a null QString.
QString AttributeText(ipp_attribute_t* attribute) {
    const char* text = ippGetString(attribute, 0, nullptr);
    return text == nullptr ? QString() : QString::fromUtf8(text);
}

// Whether `queue` can take a job now: it exists, is not stopped and accepts jobs.
PrintResult CheckQueue(http_t* http, const QByteArray& queue) {
    char uri[HTTP_MAX_URI];
    // The coding flag escapes characters that a URI does not allow, so a queue name with a space
    // still makes a valid printer-uri.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", queue.constData());
    // The request stays a plain pointer because cupsDoRequest() frees it; an Ipp here would free
    // it twice. The response is the caller's to free.
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const kWanted[] = {"printer-state", "printer-is-accepting-jobs",
                                          "printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(kWanted)), nullptr, kWanted);
    const Ipp response(cupsDoRequest(http, request, "/"));
    const ipp_status_t status = cupsLastError();
    // Tested before the general failure below, which would otherwise report a missing queue as
    // Failed.
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        return {PrintFailure::NoQueue, LastError()};
    }
    // IPP success codes run up to IPP_STATUS_OK_EVENTS_COMPLETE, so an answer that merely ignored
    // or replaced some attributes still counts as good.
    if (!response || status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        return {NotReached(status) || !response ? PrintFailure::NoServer : PrintFailure::Failed,
                LastError()};
    }
    // Read first because both refusals below pass it on as their detail.
    QString message;
    if (ipp_attribute_t* text =
            ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT)) {
        message = AttributeText(text);
    }
    // An attribute missing from the answer does not refuse the queue: only a state that says
    // stopped, or a false accepting flag, does.
    if (ipp_attribute_t* state = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM)) {
        if (ippGetInteger(state, 0) == IPP_PSTATE_STOPPED) {
            return {PrintFailure::Paused, message};
        }
    }
    if (ipp_attribute_t* accepting =
            ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN)) {
        if (!ippGetBoolean(accepting, 0)) {
            return {PrintFailure::Rejecting, message};
        }
    }
    return {};
}

}  // namespace

std::vector<SystemPrinter> CupsPrintQueues::List(QString* error) {
    QString why;
    std::vector<SystemPrinter> printers;
    const Http http = Connect(why);
    if (http) {
        ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
        static const char* const kWanted[] = {"printer-name", "printer-make-and-model",
                                              "device-uri"};
        ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                      int(std::size(kWanted)), nullptr, kWanted);
        const Ipp response(cupsDoRequest(http.get(), request, "/"));
        const ipp_status_t status = cupsLastError();
        // A print system without any queue may answer "not found". That counts as an empty list,
        // so `error` stays empty.
        if (!response ||
            (status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_NOT_FOUND)) {
            why = LastError();
        } else {
            // The answer holds one group of attributes per queue.
            SystemPrinter printer;
            // Stores the queue collected so far, unless IsNull() says there is none, and clears it
            // so that no value carries over to the next queue.
            const auto take = [&printers, &printer] {
                if (!printer.IsNull()) {
                    printers.push_back(printer);
                }
                printer = {};
            };
            for (ipp_attribute_t* attribute = ippFirstAttribute(response.get());
                 attribute != nullptr; attribute = ippNextAttribute(response.get())) {
                const char* name = ippGetName(attribute);
                if (name == nullptr) {
                    take();  // the separator between two queues
                    continue;
                }
                // The answer also carries operation attributes, such as its character set, which
                // describe no queue.
                if (ippGetGroupTag(attribute) != IPP_TAG_PRINTER) {
                    continue;
                }
                const QString text = AttributeText(attribute);
                if (std::strcmp(name, "printer-name") == 0) {
                    printer.DeviceName = text;
                } else if (std::strcmp(name, "printer-make-and-model") == 0) {
                    printer.DriverName = text;
                } else if (std::strcmp(name, "device-uri") == 0) {
                    printer.Port = text;
                }
            }
            // No separator needs to follow the last queue, so it is stored here.
            take();
        }
    }
    // Written on success too, as an empty string, so a caller sees no text from an earlier call.
    if (error != nullptr) {
        *error = why;
    }
    return printers;
}

PrintResult CupsPrintQueues::PrintRaw(const QString& queue, const QByteArray& data) {
    QString why;
    const Http http = Connect(why);
    if (!http) {
        return {PrintFailure::NoServer, why};
    }
    const QByteArray name = queue.toUtf8();
    // Checked before a job exists, so a stopped queue is refused instead of holding a job that
    // waits.
    if (const PrintResult ready = CheckQueue(http.get(), name); !ready.Ok()) {
        return ready;
    }
    const int job = cupsCreateJob(http.get(), name.constData(), "MERIDOSA", 0, nullptr);
    // Job number 0 means that none was created. The queue can still vanish or stop accepting after
    // CheckQueue(), so these cases are told apart again; nothing needs cancelling yet.
    if (job == 0) {
        const ipp_status_t status = cupsLastError();
        const PrintFailure failure = status == IPP_STATUS_ERROR_NOT_FOUND ? PrintFailure::NoQueue
                                     : status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS
                                         ? PrintFailure::Rejecting
                                     : NotReached(status) ? PrintFailure::NoServer
                                                          : PrintFailure::Failed;
        return {failure, LastError()};
    }
    // The document goes as raw data: no filter reads it as text, so every byte arrives.
    bool sent = cupsStartDocument(http.get(), name.constData(), job, "MERIDOSA", CUPS_FORMAT_RAW,
                                  1) == HTTP_STATUS_CONTINUE;
    // With empty data the write is left out and the document is finished with no content.
    if (sent && !data.isEmpty()) {
        sent = cupsWriteRequestData(http.get(), data.constData(), std::size_t(data.size())) ==
               HTTP_STATUS_CONTINUE;
    }
    // Finishing collects the print system's verdict on the job; bytes written without error can
    // still be refused here.
    const ipp_status_t finished = cupsFinishDocument(http.get(), name.constData());
    if (!sent || finished > IPP_STATUS_OK_EVENTS_COMPLETE) {
        // Kept before the cancel request, which replaces the last error text.
        const QString detail = LastError();
        // What reached the print system of a broken job must not print.
        cupsCancelJob2(http.get(), name.constData(), job, 0);
        return {NotReached(finished) ? PrintFailure::NoServer : PrintFailure::Failed, detail};
    }
    return {};
}

std::vector<SystemPrinter> ListSystemPrinters(QString* error) {
    CupsPrintQueues queues;
    return queues.List(error);
}
