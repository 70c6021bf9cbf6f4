#pragma once
// The browser's transport: emscripten_fetch (an XMLHttpRequest underneath), started
// and answered on the main thread, no threads. The browser's own time-out ends a
// request at its time-out; a timer of ours a little later ends one the browser
// forgot. The body is checked against the request's limits as it arrives, and a
// request past them is aborted. Completions go through MainThread like the
// desktop's, so they run at the start of a frame and never inside Send.
#ifdef __EMSCRIPTEN__
#include <memory>
#include <vector>

#include "services/http/HttpTransport.h"

namespace bl::svc {

class FetchTransport final : public HttpTransport {
public:
    FetchTransport();
    // Aborts the fetches in flight; their completions never run.
    ~FetchTransport() override;
    FetchTransport(const FetchTransport&) = delete;
    FetchTransport& operator=(const FetchTransport&) = delete;

    void Send(HttpRequest request, Completion done) override;
    // The browser's main thread must not block: nothing is ever delivered here.
    bool DeliverNext(std::chrono::steady_clock::time_point deadline) override;

    struct Call; // one fetch; its callbacks reach it through the fetch's user data

private:
    friend struct Call;
    void Remove(Call* call);

    std::vector<std::unique_ptr<Call>> m_calls;
    // Posted completions hold it weakly: none runs once the transport is gone.
    std::shared_ptr<int> m_life;
};

} // namespace bl::svc
#endif
