#pragma once
// An HttpTransport the test answers by hand: every request waits until the test
// completes it, so what a client does with each kind of answer, and when it asks
// again, is seen without a server or a clock of its own. The requests and answers
// live in a FakeNet the test keeps, which outlives the client that owns the
// transport.
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "services/http/HttpTransport.h"

namespace bl::test {

struct FakeNet {
    struct Call {
        svc::HttpRequest Request;
        svc::HttpTransport::Completion Done;
    };
    std::vector<svc::HttpRequest> Sent; // every request, oldest first
    std::deque<Call> InFlight;          // sent, not answered yet
    // Answers DeliverNext hands out (a client going away waits for them).
    std::deque<svc::HttpResponse> Scripted;
    bool TransportGone = false;

    // Answers the oldest request in flight now, on the calling (main) thread; false
    // when nothing is in flight.
    bool Complete(svc::HttpResponse response) {
        if (InFlight.empty()) return false;
        Call call = std::move(InFlight.front());
        InFlight.pop_front();
        call.Done(std::move(response));
        return true;
    }

    static svc::HttpResponse Answer(int status, std::string body = {},
                                    std::vector<svc::HttpHeader> headers = {}) {
        svc::HttpResponse r;
        r.Status = status;
        r.Body = std::move(body);
        r.Headers = std::move(headers);
        return r;
    }
    static svc::HttpResponse Failure(svc::HttpError error, std::string detail = {}, int status = 0) {
        svc::HttpResponse r;
        r.Error = error;
        r.Detail = std::move(detail);
        r.Status = status;
        return r;
    }
};

class FakeHttpTransport final : public svc::HttpTransport {
public:
    explicit FakeHttpTransport(std::shared_ptr<FakeNet> net) : m_net(std::move(net)) {}
    // Like a real transport: what is in flight is dropped unanswered.
    ~FakeHttpTransport() override {
        m_net->InFlight.clear();
        m_net->TransportGone = true;
    }

    void Send(svc::HttpRequest request, Completion done) override {
        m_net->Sent.push_back(request);
        m_net->InFlight.push_back({std::move(request), std::move(done)});
    }
    bool DeliverNext(std::chrono::steady_clock::time_point) override {
        if (m_net->InFlight.empty() || m_net->Scripted.empty()) return false;
        svc::HttpResponse r = std::move(m_net->Scripted.front());
        m_net->Scripted.pop_front();
        return m_net->Complete(std::move(r));
    }

private:
    std::shared_ptr<FakeNet> m_net;
};

} // namespace bl::test
