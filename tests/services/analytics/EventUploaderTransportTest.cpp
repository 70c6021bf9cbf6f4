// The uploader over a transport the test answers by hand, with the frames' clock in
// the test's hands too: how long it waits before trying a batch again after each
// kind of failure, which answers it retries and which it sets aside, when Flush and
// the flush interval send, and what a client going away does with the events it
// still holds. The same uploader runs over fetch in the browser.
#include "services/analytics/EventUploader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnalyticsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "services/analytics/GameAnalyticsClient.h"
#include "services/analytics/UploadCodec.h"
#include "support/FakeHttpTransport.h"

using namespace bl::svc;
using namespace std::chrono_literals;
using bl::test::FakeNet;

namespace {

// Drives the uploader without sockets or real waiting: FakeNet holds the requests and Frame moves
// the clock. StartedClient gets a client past its session start; a test then adds events, runs a
// frame, inspects InFlight or Sent, and answers with Complete. Time passes for the uploader only
// through Frame, so waits can be checked to the millisecond. The fake network is shared with the
// transport and outlives the client, which lets a test look at it after the client is destroyed.
// Row states are read back from the profile through LastState.
constexpr const char* kCollector = "http://collector.test";

class EventUploaderTransportTest : public analytics_test::ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        // Runs a first frame at m_now, so the frame clock already follows the test's time before a
        // client is created.
        Frame(0ms);
    }

    GameAnalyticsClient::Options Options() {
        GameAnalyticsClient::Options o;
        // Much longer than the 4 s retry cap, so a retry is not mistaken for an interval send.
        o.Upload.FlushInterval = 60s;
        o.Upload.InitialBackoff = 1s;
        o.Upload.MaxBackoff = 4s;
        o.Upload.RequestTimeout = 3s;
        // Captures the shared pointer by value: a client keeps the FakeNet it was made with even
        // when the test replaces m_net. Options must therefore be built after such a replacement.
        o.Transport = [net = m_net] { return std::make_unique<bl::test::FakeHttpTransport>(net); };
        return o;
    }
    // A client whose session start has been answered and which has gone idle.
    std::unique_ptr<GameAnalyticsClient> StartedClient(GameAnalyticsClient::Options options) {
        // The profile must hold no pending events, since they would follow the init answer at once
        // and break the last check. The checks are EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        auto client = std::make_unique<GameAnalyticsClient>(Profile(), options);
        client->SetUploadUrl(kCollector);
        EXPECT_TRUE(client->Initialize("test-game", "test-secret"));
        EXPECT_EQ(m_net->InFlight.size(), 1u) << "the session starts at once";
        EXPECT_EQ(m_net->InFlight.front().Request.Url, std::string(kCollector) + "/v2/test-game/init");
        EXPECT_TRUE(m_net->Complete(FakeNet::Answer(200, R"({"configs":{}})")));
        EXPECT_TRUE(m_net->InFlight.empty()) << "nothing was pending";
        return client;
    }
    // One frame, `step` of real time after the previous one.
    void Frame(std::chrono::milliseconds step) {
        // A step of zero still runs a frame, which gives queued work a turn without using up any
        // waiting time.
        m_now += step;
        bl::MainThread::Drain(++m_frame, m_now);
    }
    // The event ids of a request's batch.
    static std::vector<std::string> Ids(const HttpRequest& request) {
        std::vector<std::string> ids;
        auto json = UploadCodec::Gunzip(request.Body, 4 << 20);
        // A body that does not inflate gives an empty list, so the caller's comparison fails
        // instead of the test crashing.
        if (!json) return ids;
        for (auto& e : nlohmann::json::parse(*json))
            ids.push_back(e.value("event_id", ""));
        return ids;
    }
    // The state of the newest row. At least one event must have been recorded, or back() has
    // nothing to return.
    std::string LastState() { return RecordedRows().back()["state"]; }

    // Kept here as well as in the transport, so Sent and TransportGone can still be read after the
    // client is reset.
    std::shared_ptr<FakeNet> m_net = std::make_shared<FakeNet>();
    bl::MainThread::Clock::time_point m_now = bl::MainThread::Clock::now();
};

TEST_F(EventUploaderTransportTest, FailedBatchesWaitACappedDoublingBackoffAndGoAgainWhole) {
    auto client = StartedClient(Options());
    ASSERT_TRUE(client->AddDesignEvent("retry:a"));
    ASSERT_TRUE(client->AddDesignEvent("retry:b"));
    client->Flush();
    Frame(0ms);
    ASSERT_EQ(m_net->InFlight.size(), 1u);
    // A copy, because Complete takes the request out of InFlight and later retries are compared
    // with this one.
    const HttpRequest first = m_net->InFlight.front().Request;
    EXPECT_EQ(first.Url, std::string(kCollector) + "/v2/test-game/events");
    EXPECT_EQ(first.Method, "POST");
    EXPECT_EQ(first.Timeout, 3s);
    EXPECT_EQ(Ids(first), (std::vector<std::string>{"retry:a", "retry:b"}));

    struct Case {
        HttpResponse response;
        const char* logged;
        std::chrono::milliseconds wait;
    };
    // The order matters, as the cases are consecutive failures of one batch. The wait starts at 1
    // s and doubles to 2 s and 4 s; the next would be 8 s but is held at MaxBackoff, so the rest
    // stay at 4 s.
    const Case cases[] = {
        {FakeNet::Failure(HttpError::Unreachable, "Connection"),
         "analytics: upload to http://collector.test failed: Connection", 1s},
        {FakeNet::Failure(HttpError::Timeout),
         "analytics: upload to http://collector.test aborted: no answer in time", 2s},
        {FakeNet::Failure(HttpError::OversizeAnswer),
         "analytics: upload to http://collector.test aborted: the answer is too large", 4s},
        {FakeNet::Answer(503), "analytics: collector answered HTTP 503; will retry", 4s},
        {FakeNet::Failure(HttpError::ConnectionLost, "Failed to read connection"),
         "analytics: upload to http://collector.test failed: Failed to read connection", 4s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        bl::LogCapture log;
        const std::size_t sent = m_net->Sent.size();
        ASSERT_TRUE(m_net->Complete(c.response));
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_EQ(client->PendingCount(), 2u);
        // For the 1 s case this stops at 999 ms. The flush and the zero step must send nothing
        // there, and the last millisecond must release the retry.
        Frame(c.wait - 1ms);
        client->Flush(); // does not cut a retry wait short
        Frame(0ms);
        EXPECT_EQ(m_net->Sent.size(), sent) << "tried again too early";
        Frame(1ms);
        ASSERT_EQ(m_net->Sent.size(), sent + 1) << "not tried again after its wait";
        // Both events go again in the same order, and neither is dropped or split off.
        EXPECT_EQ(Ids(m_net->Sent.back()), Ids(first));
    }
    ASSERT_TRUE(m_net->Complete(FakeNet::Answer(200, "{}")));
    EXPECT_EQ(client->PendingCount(), 0u);

    // Success resets the wait.
    ASSERT_TRUE(client->AddDesignEvent("retry:c"));
    client->Flush();
    Frame(0ms);
    ASSERT_TRUE(m_net->Complete(FakeNet::Failure(HttpError::Timeout)));
    // Taken after the failure, so it includes the failed request. A retry due at 1 s instead of 4
    // s shows that the success cleared the earlier doubling.
    const std::size_t sent = m_net->Sent.size();
    Frame(999ms);
    EXPECT_EQ(m_net->Sent.size(), sent);
    Frame(1ms);
    EXPECT_EQ(m_net->Sent.size(), sent + 1);
}

TEST_F(EventUploaderTransportTest, RefusedAnswersSetTheBatchAsideOthersKeepItPending) {
    struct Case {
        int status;
        bool retried;
    };
    // The 4xx range is not treated alike: 401, 403, 408 and 429 keep the events for another
    // attempt, while 400, 404 and 413 set the batch aside.
    const Case cases[] = {{401, true}, {403, true},  {408, true},  {429, true},
                          {500, true}, {400, false}, {404, false}, {413, false}};
    auto client = StartedClient(Options());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const std::string id = "status:" + std::to_string(c.status);
        ASSERT_TRUE(client->AddDesignEvent(id));
        // Each case ends with nothing pending, so the batch sent here holds only this case's
        // event.
        client->Flush();
        Frame(0ms);
        bl::LogCapture log;
        ASSERT_TRUE(m_net->Complete(FakeNet::Answer(c.status)));
        if (c.retried) {
            EXPECT_TRUE(log.Contains("collector answered HTTP " + std::to_string(c.status) + "; will retry"));
            EXPECT_EQ(LastState(), "pending");
            // One second is enough in each retried case because the success that ends a case
            // resets the wait to InitialBackoff.
            Frame(1s);
            ASSERT_EQ(m_net->InFlight.size(), 1u);
            EXPECT_EQ(Ids(m_net->InFlight.front().Request), std::vector<std::string>{id});
            ASSERT_TRUE(m_net->Complete(FakeNet::Answer(200, "{}")));
            EXPECT_EQ(LastState(), "sent");
        } else {
            EXPECT_TRUE(log.Contains("collector refused a request with HTTP " + std::to_string(c.status)));
            EXPECT_EQ(LastState(), "rejected");
            EXPECT_TRUE(m_net->InFlight.empty()) << "a refused batch is not sent again";
            // Well past the 4 s cap, so a retry that had been scheduled by mistake would show up.
            Frame(10s);
            EXPECT_TRUE(m_net->InFlight.empty());
        }
        EXPECT_EQ(client->PendingCount(), 0u);
    }
}

TEST_F(EventUploaderTransportTest, TheFlushIntervalOrAFlushSendsPendingEvents) {
    auto client = StartedClient(Options());
    const std::size_t sent = m_net->Sent.size();
    ASSERT_TRUE(client->AddDesignEvent("interval:a"));
    // No time has passed since the session start, so 59 s falls just short of the 60 s interval
    // and the next second completes it.
    Frame(59s);
    EXPECT_EQ(m_net->Sent.size(), sent) << "pending events wait for company";
    Frame(1s);
    ASSERT_EQ(m_net->InFlight.size(), 1u);
    EXPECT_EQ(Ids(m_net->InFlight.front().Request), std::vector<std::string>{"interval:a"});

    // Events accepted while a batch is in flight go right after it.
    ASSERT_TRUE(client->AddDesignEvent("interval:b"));
    ASSERT_TRUE(m_net->Complete(FakeNet::Answer(200, "{}")));
    // No frame runs between the answer and this check: completing one batch starts the next
    // directly.
    ASSERT_EQ(m_net->InFlight.size(), 1u);
    EXPECT_EQ(Ids(m_net->InFlight.front().Request), std::vector<std::string>{"interval:b"});
    ASSERT_TRUE(m_net->Complete(FakeNet::Answer(200, "{}")));

    // When idle, a Flush sends at the next frame, not inside the call.
    ASSERT_TRUE(client->AddDesignEvent("interval:c"));
    client->Flush();
    EXPECT_TRUE(m_net->InFlight.empty());
    Frame(0ms);
    ASSERT_EQ(m_net->InFlight.size(), 1u);
    EXPECT_EQ(Ids(m_net->InFlight.front().Request), std::vector<std::string>{"interval:c"});
}

TEST_F(EventUploaderTransportTest, AQuittingClientWithAGraceSendsItsLastEventsWithoutOneKeepsThem) {
    // The round with a grace goes first because it leaves nothing pending. The other way round,
    // the kept event would follow the second client's init answer and fail StartedClient. Ending
    // with zero also leaves quit:0 for the last part of the test.
    for (auto grace : {2000ms, 0ms}) {
        SCOPED_TRACE(grace.count());
        auto options = Options();
        options.Upload.ShutdownGrace = grace;
        auto client = StartedClient(options);
        const std::string id = "quit:" + std::to_string(grace.count());
        ASSERT_TRUE(client->AddDesignEvent(id));
        const std::size_t sent = m_net->Sent.size();
        // The shutdown send happens inside reset(), where the test has no chance to call Complete,
        // so its answer is prepared beforehand.
        m_net->Scripted.push_back(FakeNet::Answer(200, "{}"));
        client.reset();
        EXPECT_TRUE(m_net->TransportGone);
        if (grace.count() > 0) {
            ASSERT_EQ(m_net->Sent.size(), sent + 1);
            EXPECT_EQ(Ids(m_net->Sent.back()), std::vector<std::string>{id});
            EXPECT_EQ(LastState(), "sent");
        } else {
            EXPECT_EQ(m_net->Sent.size(), sent);
            EXPECT_EQ(LastState(), "pending") << "kept for the next run";
        }
        // Starts the next client on a clean network. In the round without a grace this also
        // discards the prepared answer, which was not needed.
        m_net = std::make_shared<FakeNet>();
    }

    // The next run sends what was kept; a batch in flight when a client goes away
    // without a grace is dropped unanswered, its rows kept again.
    auto client = std::make_unique<GameAnalyticsClient>(Profile(), Options());
    // Set up by hand rather than with StartedClient, which expects no pending events, whereas
    // quit:0 is still waiting here.
    client->SetUploadUrl(kCollector);
    ASSERT_TRUE(client->Initialize("test-game", "test-secret"));
    ASSERT_TRUE(m_net->Complete(FakeNet::Answer(200, R"({"configs":{}})")));
    ASSERT_EQ(m_net->InFlight.size(), 1u);
    EXPECT_EQ(Ids(m_net->InFlight.front().Request), std::vector<std::string>{"quit:0"});
    client.reset();
    EXPECT_TRUE(m_net->InFlight.empty());
    EXPECT_EQ(LastState(), "pending");
}

TEST_F(EventUploaderTransportTest, AFailedSessionStartIsRetriedBeforeAnyBatch) {
    auto client = std::make_unique<GameAnalyticsClient>(Profile(), Options());
    client->SetUploadUrl(kCollector);
    ASSERT_TRUE(client->Initialize("test-game", "test-secret"));
    ASSERT_TRUE(client->AddDesignEvent("after:init"));
    ASSERT_TRUE(m_net->Complete(FakeNet::Failure(HttpError::Unreachable, "Connection")));
    Frame(1s);
    // Exactly one request, and it is init again: the event queued earlier is held back until the
    // session has started.
    ASSERT_EQ(m_net->InFlight.size(), 1u);
    EXPECT_EQ(m_net->InFlight.front().Request.Url, std::string(kCollector) + "/v2/test-game/init");
    ASSERT_TRUE(m_net->Complete(FakeNet::Answer(200, R"({"configs":{"show_ad":"0"}})")));
    ASSERT_EQ(m_net->InFlight.size(), 1u) << "the pending batch follows the session start at once";
    EXPECT_EQ(Ids(m_net->InFlight.front().Request), std::vector<std::string>{"after:init"});
    // One more frame runs before the configs are read, giving the init answer a frame in which to
    // be applied.
    Frame(0ms);
    EXPECT_EQ(client->GetRemoteConfigsValueAsString("show_ad", "1"), "0");
}

} // namespace
