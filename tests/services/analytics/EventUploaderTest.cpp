// The uploader against a local collector that fails before it succeeds: every
// event arrives exactly once, compressed and signed as the collector expects.
#include "services/analytics/EventUploader.h"

#include <atomic>
#include <map>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "AnalyticsTestSupport.h"
#include "services/analytics/EventQueue.h"
#include "services/analytics/GameAnalyticsClient.h"
#include "services/analytics/RecordedEvents.h"
#include "services/analytics/UploadCodec.h"
#include "services/http/desktop/HttpLib.h"
#include "support/LoopbackServer.h"

using namespace bl::svc;
using namespace std::chrono_literals;

namespace {

// Runs GameAnalyticsClient over real HTTP against a loopback collector and checks which events
// arrive, how often, and what state they are left in. A test queues events through the client,
// pumps frames until a condition holds, then reads the counters that Collector's request handlers
// filled in. Those counters are shared between the server's threads and the test's, so m_mutex is
// held to read them once a client is running. The collector is built before the client and so
// outlives it. Tests that span two runs open the same Profile() again after the first client is
// destroyed.
constexpr const char* kGameKey = "test-game";
constexpr const char* kSecret = "test-secret";

// Stands in for the analytics server. It verifies uploads the way the client must sign them, and
// can be told to fail a number of batches or to refuse one event id.
class Collector {
public:
    Collector() {
        // The signature covers the body's bytes as sent.
        m_http.KeepGzipBodiesAsSent();
        httplib::Server& routes = m_http.Routes();
        routes.Post(std::string("/v2/") + kGameKey + "/init",
                    [this](const httplib::Request& req, httplib::Response& res) {
                        // Handlers run on the server's threads while the test reads the same
                        // counters, so the whole handler runs under the lock.
                        std::lock_guard lock(m_mutex);
                        ++InitCalls;
                        if (!Check(req)) {
                            res.status = 401;
                            return;
                        }
                        res.set_content(InitAnswer, "application/json");
                    });
        routes.Post(std::string("/v2/") + kGameKey + "/events",
                    [this](const httplib::Request& req, httplib::Response& res) {
                        std::lock_guard lock(m_mutex);
                        ++Requests;
                        // Scripted failures come before the signature check and before any
                        // counting. With FailuresLeft at 4, the first four batch requests get 503
                        // and leave only Requests changed; the fifth is examined. Init requests
                        // are not affected.
                        if (FailuresLeft > 0) {
                            --FailuresLeft;
                            res.status = 503;
                            return;
                        }
                        if (!Check(req)) {
                            res.status = 401;
                            return;
                        }
                        // Check has already inflated this body with the same 4 MiB limit, so the
                        // result is known to hold a value here.
                        auto json = UploadCodec::Gunzip(req.body, 4 << 20);
                        // Measures the JSON after inflating, not the compressed bytes on the wire;
                        // the byte limit test depends on that.
                        LargestBatch = std::max(LargestBatch, json->size());
                        auto list = nlohmann::json::parse(*json);
                        if (!list.is_array()) {
                            res.status = 400;
                            ++BadBodies;
                            return;
                        }
                        // The whole batch is searched for the refused id before anything is
                        // counted, so a refused batch leaves no trace in the maps, even for its
                        // other events.
                        for (auto& e : list) {
                            if (e.value("event_id", "") == RejectId) {
                                res.status = 400;
                                return;
                            }
                        }
                        for (auto& e : list) {
                            // A batch sent again after it was accepted would raise these counts
                            // above 1, which is how the tests detect duplicates.
                            ++ByUuid[e.value("event_uuid", "")];
                            ++ById[e.value("event_id", "")];
                        }
                        res.status = 200;
                        res.set_content("{}", "application/json");
                    });
        m_http.Start();
    }
    // The routes use the counters and the mutex: serving stops before they go.
    ~Collector() { m_http.Stop(); }
    std::string Url() const { return m_http.Url(); }
    // How often each event id and each event uuid was accepted. Reading with operator[] inserts a
    // zero for a missing key, so check size() or count() before indexing.
    std::map<std::string, int> ById, ByUuid;
    int FailuresLeft = 0;
    std::size_t LargestBatch = 0;
    int Requests = 0;
    int BadSignatures = 0, BadBodies = 0;
    std::string RejectId;
    std::string InitAnswer = R"({"configs":{"show_ad":"0","banner":"1"}})";
    int InitCalls = 0;
    // Public because the tests lock it themselves. Release it before the client or the collector
    // is destroyed, since a handler may be waiting for it.
    std::mutex m_mutex;

private:
    // Call with m_mutex held, as it changes BadSignatures. The signature is computed over the
    // compressed body, and a wrong encoding header or a body that does not inflate counts as a bad
    // signature too.
    bool Check(const httplib::Request& req) {
        bool ok = req.get_header_value("X-Sent-Encoding") == "gzip" &&
                  req.get_header_value("Authorization") == UploadCodec::Signature(kSecret, req.body) &&
                  UploadCodec::Gunzip(req.body, 4 << 20).has_value();
        if (!ok) ++BadSignatures;
        return ok;
    }
    bl::test::LoopbackServer m_http;
};

class EventUploaderTest : public analytics_test::ProfileTest {
protected:
    // Short waits keep the retries within the time Pump allows, and ten events per batch make a
    // few dozen events need several requests.
    GameAnalyticsClient::Options FastOptions() {
        GameAnalyticsClient::Options o;
        o.Upload.FlushInterval = 20ms;
        o.Upload.InitialBackoff = 5ms;
        o.Upload.MaxBackoff = 40ms;
        o.Upload.RequestTimeout = 2000ms;
        o.Upload.MaxBatchEvents = 10;
        return o;
    }
    // Counts distinct uuids, so a repeated delivery does not raise it. It takes the lock itself
    // and must not be called while the mutex is held.
    std::size_t Delivered(Collector& c) {
        std::lock_guard lock(c.m_mutex);
        return c.ByUuid.size();
    }
};

TEST_F(EventUploaderTest, EveryEventArrivesOnceDespiteServerFailures) {
    Collector collector;
    collector.FailuresLeft = 4;
    GameAnalyticsClient client(Profile(), FastOptions());
    client.SetUploadUrl(collector.Url());
    ASSERT_TRUE(client.Initialize(kGameKey, kSecret));
    constexpr int kEvents = 35;
    for (int i = 0; i < kEvents; ++i)
        ASSERT_TRUE(client.AddDesignEvent("test:e" + std::to_string(i)));

    ASSERT_TRUE(Pump([&] { return client.PendingCount() == 0; })) << "events never left the queue";
    // Declared after the client and the collector, so it is released before either is destroyed
    // and cannot block a handler during their shutdown.
    std::lock_guard lock(collector.m_mutex);
    EXPECT_EQ(collector.BadSignatures, 0);
    EXPECT_EQ(collector.BadBodies, 0);
    EXPECT_EQ(collector.FailuresLeft, 0);
    // The size is compared before the loop below indexes the map, because indexing would add the
    // missing ids and hide a loss.
    ASSERT_EQ(collector.ById.size(), static_cast<std::size_t>(kEvents));
    for (int i = 0; i < kEvents; ++i)
        EXPECT_EQ(collector.ById["test:e" + std::to_string(i)], 1) << i;
    for (auto& [uuid, n] : collector.ByUuid)
        EXPECT_EQ(n, 1) << uuid;
    // Integer division makes this 4 + 3 = 7: the four failed requests plus a lower bound on the
    // successful ones. 35 events at ten per batch really need four.
    EXPECT_GE(collector.Requests, 4 + kEvents / 10);
}

TEST_F(EventUploaderTest, ShutdownGraceSendsWhatWasAcceptedJustBeforeQuitting) {
    Collector collector;
    // Both rounds share one profile. The run without a grace is checked inside its own round,
    // before the second client opens the profile and can pick up the events left pending.
    for (auto grace : {0ms, 2000ms}) {
        auto options = FastOptions();
        options.Upload.FlushInterval = 60000ms; // only the shutdown pass can send them
        options.Upload.ShutdownGrace = grace;
        {
            GameAnalyticsClient client(Profile(), options);
            client.SetUploadUrl(collector.Url());
            ASSERT_TRUE(client.Initialize(kGameKey, kSecret));
            // Let the session start and go idle, then queue events and quit at once.
            ASSERT_TRUE(Pump([&] {
                std::lock_guard lock(collector.m_mutex);
                return collector.InitCalls > 0;
            }));
            // InitCalls goes up before the answer is written, so the pause gives that answer time
            // to reach the client.
            std::this_thread::sleep_for(50ms);
            for (int i = 0; i < 3; ++i)
                ASSERT_TRUE(client.AddDesignEvent("quit:" + std::to_string(grace.count()) + ":e" +
                                                  std::to_string(i)));
        }
        // Taken only after the client is gone. Its shutdown pass needs the collector's handler,
        // which would wait on this mutex.
        std::lock_guard lock(collector.m_mutex);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(collector.ById["quit:" + std::to_string(grace.count()) + ":e" + std::to_string(i)],
                      grace.count() > 0 ? 1 : 0)
                << "grace " << grace.count() << " ms, event " << i;
    }
}

TEST_F(EventUploaderTest, BatchesStayWithinTheByteLimit) {
    Collector collector;
    auto options = FastOptions();
    // Far above the 40 events queued, so the count limit never splits a batch and the byte limit
    // has to.
    options.Upload.MaxBatchEvents = 1000;
    options.Upload.MaxBatchBytes = 1000;
    GameAnalyticsClient client(Profile(), options);
    client.SetUploadUrl(collector.Url());
    ASSERT_TRUE(client.Initialize(kGameKey, kSecret));
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(client.AddDesignEvent("size:e" + std::to_string(i)));
    ASSERT_TRUE(Pump([&] { return client.PendingCount() == 0; }));
    std::lock_guard lock(collector.m_mutex);
    EXPECT_EQ(collector.ById.size(), 40u);
    EXPECT_LE(collector.LargestBatch, 1000u);
    EXPECT_GT(collector.Requests, 4);
}

TEST_F(EventUploaderTest, WrongSecretKeepsEventsPendingForALaterRun) {
    Collector collector;
    GameAnalyticsClient client(Profile(), FastOptions());
    client.SetUploadUrl(collector.Url());
    ASSERT_TRUE(client.Initialize(kGameKey, "not-the-secret"));
    ASSERT_TRUE(client.AddDesignEvent("kept:event"));
    ASSERT_TRUE(Pump([&] {
        std::lock_guard lock(collector.m_mutex);
        // Init requests signed with the wrong secret count here as well, so three failures do not
        // mean that three batches were sent.
        return collector.BadSignatures >= 3;
    }));
    EXPECT_EQ(client.PendingCount(), 1u) << "an authorisation failure must not discard events";
    std::lock_guard lock(collector.m_mutex);
    EXPECT_TRUE(collector.ById.empty());
}

TEST_F(EventUploaderTest, RemoteConfigsComeFromTheInitAnswerOnTheMainThread) {
    Collector collector;
    GameAnalyticsClient client(Profile(), FastOptions());
    client.SetUploadUrl(collector.Url());
    // A plain int is enough: the listener runs on the main thread while Pump drains frames.
    int updates = 0;
    client.AddRemoteConfigsListener([&] { ++updates; });
    ASSERT_TRUE(client.Initialize(kGameKey, kSecret));
    EXPECT_FALSE(client.IsRemoteConfigsReady());
    // The fallback differs from the collector's "0" on purpose, so the value shows whether the
    // answer has been applied. No frame has run since Initialize, so the fallback is still
    // expected.
    EXPECT_EQ(client.GetRemoteConfigsValueAsString("show_ad", "1"), "1");
    ASSERT_TRUE(Pump([&] { return updates > 0; }));
    EXPECT_TRUE(client.IsRemoteConfigsReady());
    EXPECT_EQ(client.GetRemoteConfigsValueAsString("show_ad", "1"), "0");
    EXPECT_EQ(client.GetRemoteConfigsValueAsString("missing", "7"), "7");
}

TEST_F(EventUploaderTest, RefusedBatchIsSetAsideAndLaterEventsStillGo) {
    Collector collector;
    collector.RejectId = "poison:event";
    auto options = FastOptions();
    // One event per batch, because the collector refuses a batch as a whole: sharing one with the
    // refused event would cost after:event its delivery.
    options.Upload.MaxBatchEvents = 1;
    GameAnalyticsClient client(Profile(), options);
    client.SetUploadUrl(collector.Url());
    ASSERT_TRUE(client.Initialize(kGameKey, kSecret));
    ASSERT_TRUE(client.AddDesignEvent("poison:event"));
    ASSERT_TRUE(client.AddDesignEvent("after:event"));
    ASSERT_TRUE(Pump([&] { return client.PendingCount() == 0; }));
    std::lock_guard lock(collector.m_mutex);
    EXPECT_EQ(collector.ById["after:event"], 1);
    // Uses count() rather than indexing, so the absence of the key itself is tested.
    EXPECT_EQ(collector.ById.count("poison:event"), 0u);
}

TEST_F(EventUploaderTest, UnsentEventsAreSentByTheNextRun) {
    Collector collector;
    {
        // Has no upload URL and no frames pumped, so its event can only be stored. The block ends
        // this run before the next client opens the profile.
        GameAnalyticsClient offline(Profile());
        ASSERT_TRUE(offline.Initialize(kGameKey, kSecret));
        ASSERT_TRUE(offline.AddDesignEvent("carried:over"));
    }
    GameAnalyticsClient client(Profile(), FastOptions());
    client.SetUploadUrl(collector.Url());
    ASSERT_TRUE(client.Initialize(kGameKey, kSecret));
    ASSERT_TRUE(Pump([&] { return Delivered(collector) == 1; }));
    std::lock_guard lock(collector.m_mutex);
    EXPECT_EQ(collector.ById["carried:over"], 1);
}

TEST_F(EventUploaderTest, RecordedEventsStayListableAfterUpload) {
    Collector collector;
    std::string userId;
    {
        GameAnalyticsClient client(Profile(), FastOptions());
        userId = client.UserId();
        client.SetUploadUrl(collector.Url());
        ASSERT_TRUE(client.Initialize(kGameKey, kSecret));
        ASSERT_TRUE(client.AddProgressionEvent(GAProgressionStatus::Complete, "continuePage2", "3", "12"));
        ASSERT_TRUE(client.AddResourceEvent(GAResourceFlow::Sink, "gold", 300, "skin", "skin_4"));
        ASSERT_TRUE(Pump([&] { return client.PendingCount() == 0; }));
        ASSERT_TRUE(client.AddDesignEvent("late:one")); // stays pending: the client goes away now
    }
    auto rows = RecordedRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["event"]["event_id"], "Complete:continuePage2:3:12");
    EXPECT_EQ(rows[0]["state"], "sent");
    EXPECT_EQ(rows[1]["event"]["event_id"], "Sink:gold:skin:skin_4");
    // A Sink is recorded as a negative amount: 300 spent becomes -300.
    EXPECT_EQ(rows[1]["event"]["amount"], -300.0);
    EXPECT_EQ(rows[2]["event"]["event_id"], "late:one");
    EXPECT_EQ(rows[2]["state"], "pending");
    EXPECT_LT(rows[0]["id"].get<long>(), rows[1]["id"].get<long>());
    // The uuid is the user id, a dash and the row id, so it stays the same however often the row
    // is sent.
    EXPECT_EQ(rows[0]["event_uuid"], userId + "-" + std::to_string(rows[0]["id"].get<long>()))
        << "the listing shows the id the collector deduplicates by";

    // A damaged row (not UTF-8) is listed with replacement characters, not an abort.
    {
        // Writes straight to the profile's queue to plant bytes that are never valid in UTF-8.
        // RecordedRows parses each printed line as JSON, so the listing has to stay well formed in
        // spite of them.
        EventQueue queue;
        ASSERT_TRUE(queue.Open(Profile()));
        ASSERT_NE(
            queue.Append("game", "de\xffsign", "{\"event_id\": \"x\xfey\"}", EventQueue::State::Pending, 1),
            0);
        ASSERT_NE(queue.Append("log", "log", "not json \xff", EventQueue::State::Recorded, 2), 0);
    }
    rows = RecordedRows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3]["category"], "de\xef\xbf\xbdsign");
    // Text that is not JSON is listed as a plain string. The bytes ef bf bd are U+FFFD, one for
    // the single bad byte.
    EXPECT_EQ(rows[4]["event"], "not json \xef\xbf\xbd");

    std::ostringstream none;
    EXPECT_EQ(PrintRecordedEvents(m_dir / "missing.db", none), 1);
}

} // namespace
