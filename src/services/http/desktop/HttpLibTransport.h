#pragma once
// The desktop transport: cpp-httplib on a worker thread of the transport's own,
// started by the first request, so no frame waits for the network. Requests run one
// after another (each client owns its transport and keeps at most one request in
// flight); each is bounded as a whole by a RequestWatchdog, since the HTTP
// client's own time-outs apply to each read. Finished requests wait in the
// transport until a MainThread item, or DeliverNext, runs their completion.
#include <memory>
#include <thread>

#include "services/http/HttpTransport.h"

namespace bl::svc {

class HttpLibTransport final : public HttpTransport {
public:
    HttpLibTransport();
    // Stops the request in flight (the connection is closed, not waited out) and
    // joins the worker; completions not yet run are dropped.
    ~HttpLibTransport() override;
    HttpLibTransport(const HttpLibTransport&) = delete;
    HttpLibTransport& operator=(const HttpLibTransport&) = delete;

    void Send(HttpRequest request, Completion done) override;
    bool DeliverNext(std::chrono::steady_clock::time_point deadline) override;

private:
    struct Core; // shared with the worker and with the MainThread items it posts
    std::shared_ptr<Core> m_core;
    std::thread m_worker;
};

} // namespace bl::svc
