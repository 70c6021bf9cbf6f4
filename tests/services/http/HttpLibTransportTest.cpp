// The desktop transport against a local HTTP server: answers come back on the main
// thread a frame later (or in DeliverNext, once), with the wanted headers; each way
// a request can fail has its own error; a transport that goes away takes its
// request with it.
#include "services/http/desktop/HttpLibTransport.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/MainThread.h"
#include "services/http/desktop/HttpLib.h"
#include "support/LoopbackServer.h"
#include "support/ProfileFixture.h"

using namespace bl::svc;
using namespace std::chrono_literals;

namespace {

// Exercises HttpLibTransport against real loopback connections, covering delivery, failures and
// teardown. Server offers one route for each behaviour: a plain answer, an echo, a large body and
// an answer that is held back. Requests go out through Send, and their completions run on the
// test's thread, either while frames are pumped or inside DeliverNext. A route that is held stays
// so until Release, which the tests call after the client side has finished with it.
class Server {
public:
    Server() {
        httplib::Server& routes = m_http.Routes();
        routes.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Wanted", "yes");
            res.set_header("X-Other", "no");
            res.set_content("hello", "text/plain");
        });
        routes.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // Not the usual 200, so the test can tell that the status really comes from the
            // server.
            res.status = 201;
            res.set_content(req.get_header_value("Content-Type") + "|" + req.get_header_value("X-Sign") +
                                "|" + req.body,
                            "text/plain");
        });
        routes.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // 65536 bytes, far above the 1000 byte limit that the failure test sets.
            res.set_content(std::string(64 * 1024, 'x'), "text/plain");
        });
        routes.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Keeps the answer back until Release, so a slow server does not depend on a guessed
            // sleep.
            m_http.HoldUntilReleased();
            res.set_content("late", "text/plain");
        });
        m_http.Start();
    }
    void Release() { m_http.Release(); }
    std::string Url(const char* path) const { return m_http.Url(path); }

private:
    bl::test::LoopbackServer m_http;
};

class HttpLibTransportTest : public bl::test::ProfileFixture {
protected:
    HttpLibTransportTest() : ProfileFixture("busline-http-", 3000) {}

    // Sends `request` and pumps frames until its answer arrives.
    std::optional<HttpResponse> Exchange(HttpLibTransport& transport, HttpRequest request) {
        std::optional<HttpResponse> answer;
        transport.Send(std::move(request), [&](HttpResponse r) { answer = std::move(r); });
        EXPECT_TRUE(Pump([&] { return answer.has_value(); })) << "no answer";
        return answer;
    }
};

TEST_F(HttpLibTransportTest, AnswersComeBackOnTheMainThreadAFrameLaterWithTheWantedHeaders) {
    Server server;
    HttpLibTransport transport;
    HttpRequest get;
    get.Url = server.Url("/hello");
    // The first name differs in case from the header the server sends, which shows that matching
    // ignores case. The second is never sent.
    get.WantedHeaders = {"x-wanted", "X-Missing"};
    std::optional<HttpResponse> answer;
    std::thread::id ranOn;
    transport.Send(get, [&](HttpResponse r) {
        ranOn = std::this_thread::get_id();
        answer = std::move(r);
    });
    EXPECT_FALSE(answer) << "never inside Send";
    // Leaves time for the exchange to finish in the background. The answer must still be missing
    // afterwards, because no frame has run.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(answer) << "only in a frame";
    ASSERT_TRUE(Pump([&] { return answer.has_value(); }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(answer->Error, HttpError::None);
    EXPECT_EQ(answer->Status, 200);
    EXPECT_EQ(answer->Body, "hello");
    EXPECT_EQ(answer->Header("X-WANTED"), "yes");
    EXPECT_EQ(answer->Header("X-Other"), "") << "headers nobody asked for are not kept";
    // Only X-Wanted is left: X-Other was not asked for, and the absent X-Missing adds no empty
    // entry.
    EXPECT_EQ(answer->Headers.size(), 1u);

    HttpRequest post;
    post.Method = "POST";
    post.Url = server.Url("/echo");
    post.Headers = {{"X-Sign", "abc"}};
    post.ContentType = "application/json";
    post.Body = "[1,2]";
    auto echo = Exchange(transport, post);
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->Status, 201);
    // The echo joins content type, X-Sign and body with bars, so one comparison shows that all
    // three reached the server.
    EXPECT_EQ(echo->Body, "application/json|abc|[1,2]");
}

TEST_F(HttpLibTransportTest, EachWayOfFailingHasItsError) {
    Server server;
    struct Case {
        const char* name;
        std::string url;
        std::size_t maxBody;
        std::chrono::milliseconds timeout;
        HttpError error;
        int status;
    };
    // The expected status is 0 where no answer was received. The large body keeps its 200, since
    // the status arrives before the body passes the limit.
    const Case cases[] = {
        {"unreachable", "http://127.0.0.1:" + std::to_string(bl::test::FreePort()) + "/x", 1 << 20, 2000ms,
         HttpError::Unreachable, 0},
        {"bad url", "ftp://127.0.0.1/x", 1 << 20, 2000ms, HttpError::BadUrl, 0},
        {"body too large", server.Url("/big"), 1000, 2000ms, HttpError::Oversize, 200},
        {"too slow", server.Url("/slow"), 1 << 20, 200ms, HttpError::Timeout, 0},
    };
    // One transport serves all the cases, so a failed request must leave it able to carry the next
    // one.
    HttpLibTransport transport;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest r;
        r.Url = c.url;
        r.MaxBodyBytes = c.maxBody;
        r.Timeout = c.timeout;
        auto answer = Exchange(transport, r);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->Error, c.error) << ToString(answer->Error);
        EXPECT_EQ(answer->Status, c.status);
        EXPECT_TRUE(answer->Body.empty()) << "no partial body";
        if (c.error == HttpError::Unreachable) {
            EXPECT_FALSE(answer->Detail.empty());
        }
    }
    // The /slow handler may still be held, as the client gave up on it after 200 ms.
    server.Release();
}

TEST_F(HttpLibTransportTest, DeliverNextRunsTheCompletionHereOnce) {
    Server server;
    HttpLibTransport transport;
    HttpRequest r;
    r.Url = server.Url("/hello");
    int runs = 0;
    transport.Send(r, [&](HttpResponse a) {
        ++runs;
        EXPECT_EQ(a.Body, "hello");
    });
    // Waits for the answer and runs the completion inside this call, without a frame. The deadline
    // only bounds the wait.
    ASSERT_TRUE(transport.DeliverNext(std::chrono::steady_clock::now() + 5s));
    EXPECT_EQ(runs, 1);
    // Gives a delivery that was already queued for a frame the chance to run, which would raise
    // the count to 2.
    for (int i = 0; i < 5; ++i)
        bl::MainThread::Drain(++m_frame);
    EXPECT_EQ(runs, 1) << "the frame's delivery finds it already done";
    EXPECT_FALSE(transport.DeliverNext(std::chrono::steady_clock::now() + 10ms)) << "nothing left";
}

TEST_F(HttpLibTransportTest, ATransportThatGoesAwayTakesItsRequestAndCompletionWithIt) {
    Server server;
    // Declared outside the block, so a completion that ran late would still have a valid variable
    // to set.
    bool called = false;
    {
        HttpLibTransport transport;
        HttpRequest r;
        r.Url = server.Url("/slow");
        // Much longer than the test needs, so the request ends because the transport is destroyed
        // and not because it timed out.
        r.Timeout = 10s;
        transport.Send(r, [&](HttpResponse) { called = true; });
        // Gives the request time to reach the server, so the transport is destroyed with an
        // exchange under way.
        std::this_thread::sleep_for(50ms);
    } // closes the connection rather than waiting for the server
    // The server may answer only now, after the transport is gone. The frames that follow would
    // expose a completion that had survived it.
    server.Release();
    for (int i = 0; i < 20; ++i)
        bl::MainThread::Drain(++m_frame);
    EXPECT_FALSE(called);
}

} // namespace
