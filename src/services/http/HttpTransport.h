#pragma once
// The one way the services speak HTTP: send a request, get its answer later on the
// main thread. The desktop implementation runs cpp-httplib on a worker thread, the
// web one the browser's fetch; both deliver a completion through MainThread at the
// start of a later frame, never inside Send, so a client's code runs at the same
// point of the frame on every platform and needs no lock.
//
// A transport enforces the bounds a request carries (its time-out and byte limits)
// because only it can abort a request in flight; what those bounds are, what an
// answer means, and when to try again are the clients' business, written once above
// this interface for every platform.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bl::svc {

// Why a request has no usable answer.
enum class HttpError {
    None,           // an answer arrived; see Status
    Timeout,        // no complete answer within the request's time-out
    Oversize,       // the body passed MaxBodyBytes
    OversizeAnswer, // status line, headers and body together passed MaxAnswerBytes
    ConnectionLost, // connected, but the connection failed before the answer was complete
    Unreachable,    // no connection could be made or the request could not be sent
    BadUrl,         // the URL is not one HttpUrl::Parse accepts
};
const char* ToString(HttpError error);

struct HttpHeader {
    std::string Name;
    std::string Value;
};

struct HttpRequest {
    std::string Method = "GET"; // "GET" or "POST"
    std::string Url;            // http(s)://host[:port][/path]
    std::vector<HttpHeader> Headers;
    std::string Body;
    std::string ContentType; // of Body, when there is one
    // The whole request, from connecting to the last byte of the answer.
    std::chrono::milliseconds Timeout{30000};
    std::size_t MaxBodyBytes = 1024 * 1024;
    // Everything received. The browser keeps status line and headers to itself, so
    // on the web this bounds the body only.
    std::size_t MaxAnswerBytes = 1024 * 1024 + 256 * 1024;
    // Answer headers the caller reads (e.g. "Retry-After"); the others are not kept.
    std::vector<std::string> WantedHeaders;
};

struct HttpResponse {
    HttpError Error = HttpError::None;
    // The answer's status, also when it arrived before an error cut the answer
    // short (a throttling 429 with an oversized body is still a 429); 0 when none
    // arrived.
    int Status = 0;
    std::vector<HttpHeader> Headers; // the wanted ones the answer had
    std::string Body;                // complete only when Error is None
    std::string Detail;              // the transport's words for an error, for log lines

    // The value of a wanted header (names compare without case); empty when absent.
    std::string Header(std::string_view name) const;
};

class HttpTransport {
public:
    using Completion = std::function<void(HttpResponse)>;

    // Aborts the requests in flight; their completions never run.
    virtual ~HttpTransport() = default;

    // Starts `request`; `done` runs exactly once, on the main thread in a later
    // frame (MainThread), unless the transport is destroyed first. Requests may be
    // sent from within a completion.
    virtual void Send(HttpRequest request, Completion done) = 0;

    // For a client that is going away and would let its last answers arrive:
    // blocks until one of this transport's completions is ready or `deadline`
    // passes, and runs it here on the calling (main) thread. False when nothing
    // arrived in time, and always at once where the main thread must never block
    // (the browser).
    virtual bool DeliverNext(std::chrono::steady_clock::time_point deadline) = 0;
};

// The platform's transport: cpp-httplib on the desktop, fetch in the browser.
std::unique_ptr<HttpTransport> MakeHttpTransport();

} // namespace bl::svc
