// The remote configuration client over a transport the test answers by hand: the
// bounds it asks the transport to keep, what each kind of failure means for a
// fetch (and the line it logs), throttling, joined fetches and a client going away
// with a request in flight. The same client code runs over fetch in the browser.
#include "services/remoteconfig/RemoteConfigClient.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "support/FakeHttpTransport.h"
#include "support/ProfileFixture.h"

using namespace bl::svc;
using namespace std::chrono_literals;
using bl::test::FakeNet;

namespace {

// Drives RemoteConfigClient over a fake transport, so each answer or failure comes exactly when a
// test hands it over. MakeClient creates a FakeNet that the test shares with the transport owned
// by the client: requests appear in its Sent list, and Complete answers one and runs the fetch's
// continuation before it returns. Activations and fetches refused by a throttle report on a later
// frame instead, so tests pump for those. A second client on the same profile plays a restart.
constexpr const char* kSource = "http://config.test/remote.json";

class RemoteConfigTransportTest : public bl::test::ProfileFixture {
protected:
    RemoteConfigTransportTest() : ProfileFixture("busline-rc-fake-", 200) {}

    // Each case starts from a profile without remote values or a throttle.
    void FreshProfile() {
        // SQLite keeps its write-ahead log and shared-memory index in these side files, which
        // belong to the database being removed and must go with it. Removing a file that does not
        // exist is no error, so the first case passes too. Call this only while no client has the
        // profile open.
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(Profile().string() + suffix);
    }
    // Each client gets a new FakeNet, so its Sent list counts from zero. The test's shared pointer
    // keeps that net readable after the client and its transport are gone.
    std::unique_ptr<RemoteConfigClient> MakeClient() {
        m_net = std::make_shared<FakeNet>();
        auto client = std::make_unique<RemoteConfigClient>(
            Profile(), std::make_unique<bl::test::FakeHttpTransport>(m_net));
        client->SetSource(kSource);
        return client;
    }
    // Starts a fetch and answers its request with `response`; the status the
    // continuation got (none when it did not run).
    std::optional<TaskStatus> FetchAnswered(RemoteConfigClient& client, HttpResponse response) {
        std::optional<TaskStatus> status;
        client.FetchAsync(0s, [&](TaskStatus s) { status = s; });
        // No frames are pumped here: the continuation runs inside Complete, so the status is
        // either set by now or was never delivered.
        EXPECT_TRUE(m_net->Complete(std::move(response))) << "the fetch sent no request";
        return status;
    }
    // Unlike FetchAnswered this has to pump, because activation reports through the main thread's
    // queue.
    bool Activate(RemoteConfigClient& client) {
        std::optional<bool> activated;
        client.ActivateAsync([&](bool a) { activated = a; });
        EXPECT_TRUE(Pump([&] { return activated.has_value(); }));
        return activated.value_or(false);
    }

    // Belongs to the client made last; a further MakeClient replaces it.
    std::shared_ptr<FakeNet> m_net;
};

TEST_F(RemoteConfigTransportTest, TheRequestCarriesTheClientsBounds) {
    auto client = MakeClient();
    client->SetFetchTimeout(2500ms);
    // An empty continuation is accepted, and the request goes out within the call, so Sent can be
    // read at once.
    client->FetchAsync(0s, {});
    ASSERT_EQ(m_net->Sent.size(), 1u);
    const HttpRequest& r = m_net->Sent[0];
    EXPECT_EQ(r.Method, "GET");
    EXPECT_EQ(r.Url, kSource);
    EXPECT_EQ(r.Timeout, 2500ms);
    EXPECT_EQ(r.MaxBodyBytes, RemoteConfigClient::MaxDocumentBytes);
    // The whole answer may exceed the body limit by the header allowance, so a document of the
    // greatest allowed size still has room for its headers.
    EXPECT_EQ(r.MaxAnswerBytes, RemoteConfigClient::MaxDocumentBytes + RemoteConfigClient::MaxHeaderBytes);
    // The one answer header the client asks for; it sets the length of a throttle after a 429.
    ASSERT_EQ(r.WantedHeaders, std::vector<std::string>{"Retry-After"});
    ASSERT_EQ(r.Headers.size(), 1u);
    EXPECT_EQ(r.Headers[0].Name, "Accept");
    EXPECT_EQ(r.Headers[0].Value, "application/json");
}

TEST_F(RemoteConfigTransportTest, EachFailureFaultsTheFetchWithItsOwnLogLineAndKeepsValues) {
    struct Case {
        const char* name;
        HttpResponse response;
        const char* logged;
    };
    // A lost connection logs the same line as a time-out. The 503 carries a well-formed document,
    // so it is the status alone that refuses it.
    const Case cases[] = {
        {"time-out", FakeNet::Failure(HttpError::Timeout), "no answer from config.test in time"},
        {"connection lost", FakeNet::Failure(HttpError::ConnectionLost, "Failed to read connection"),
         "no answer from config.test in time"},
        {"oversize body", FakeNet::Failure(HttpError::Oversize, {}, 200), "document is larger than 1 MiB"},
        {"oversize answer", FakeNet::Failure(HttpError::OversizeAnswer),
         "answer from config.test is larger than allowed"},
        {"unreachable", FakeNet::Failure(HttpError::Unreachable, "Connection"),
         "config.test unreachable (Connection)"},
        {"server error", FakeNet::Answer(503, R"({"a":"remote"})"), "HTTP 503 from config.test"},
        {"not a document", FakeNet::Answer(200, "<html></html>"), "document is not a JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshProfile();
        auto client = MakeClient();
        client->SetDefaultsAsync({{"a", "default"}});
        bl::LogCapture log;
        EXPECT_EQ(FetchAnswered(*client, c.response), TaskStatus::Faulted);
        EXPECT_EQ(client->Info().Status, LastFetchStatus::Failure);
        EXPECT_EQ(client->Info().FailureReason, FetchFailureReason::Error);
        EXPECT_TRUE(log.Contains(std::string("remoteconfig: fetch failed: ") + c.logged)) << c.logged;
        EXPECT_FALSE(Activate(*client));
        EXPECT_EQ(client->GetString("a"), "default");

        // A failure throttles nothing: the next fetch goes out and can succeed.
        EXPECT_EQ(FetchAnswered(*client, FakeNet::Answer(200, R"({"a":"remote"})")), TaskStatus::Completed);
        // Both fetches went through the same client and net: one request for the failure and one
        // for the success.
        EXPECT_EQ(m_net->Sent.size(), 2u);
        EXPECT_TRUE(Activate(*client));
        EXPECT_EQ(client->GetString("a"), "remote");
    }
}

TEST_F(RemoteConfigTransportTest, AThrottlingAnswerKeepsFetchesOffTheNetworkUntilItEnds) {
    struct Case {
        const char* name;
        HttpResponse response;
        std::chrono::seconds throttle;
    };
    const std::vector<HttpHeader> twoMinutes = {{"Retry-After", "120"}};
    // A year is 31536000 s, but the throttle is capped at 24 h = 86400 s, so a server cannot shut
    // the client out for longer with one answer.
    const Case cases[] = {
        {"retry after", FakeNet::Answer(429, {}, twoMinutes), 120s},
        {"no retry after", FakeNet::Answer(429), RemoteConfigClient::DefaultThrottle},
        {"a year", FakeNet::Answer(429, {}, {{"Retry-After", "31536000"}}), 24h},
        // The status arrived before the body broke the limit: still a 429.
        {"cut short",
         [&] {
             auto r = FakeNet::Failure(HttpError::Oversize, {}, 429);
             r.Headers = twoMinutes;
             return r;
         }(),
         120s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshProfile();
        auto client = MakeClient();
        // The two clock samples bracket the moment the client computes the end of the throttle,
        // giving a lower and an upper bound without a fixed tolerance.
        const auto before = std::chrono::system_clock::now();
        EXPECT_EQ(FetchAnswered(*client, c.response), TaskStatus::Faulted);
        const auto after = std::chrono::system_clock::now();
        EXPECT_EQ(client->Info().FailureReason, FetchFailureReason::Throttled);
        EXPECT_GE(client->Info().ThrottledEndTime, before + c.throttle);
        EXPECT_LE(client->Info().ThrottledEndTime, after + c.throttle);

        std::optional<TaskStatus> again;
        bl::LogCapture log;
        // This fetch sends nothing, so there is no request to complete; its fault arrives on a
        // later frame, which is why the test pumps.
        client->FetchAsync(0s, [&](TaskStatus s) { again = s; });
        EXPECT_EQ(m_net->Sent.size(), 1u) << "no request while throttled";
        ASSERT_TRUE(Pump([&] { return again.has_value(); }));
        EXPECT_EQ(*again, TaskStatus::Faulted);
        EXPECT_EQ(client->Info().FailureReason, FetchFailureReason::Throttled);
        EXPECT_TRUE(log.Contains("remoteconfig: fetch skipped, throttled until"));

        // The end of the throttle is kept across a restart.
        client.reset();
        // The new client comes with a new, empty FakeNet, so a Sent list that stays empty means
        // this client sent nothing, whatever the first one did.
        auto later = MakeClient();
        later->FetchAsync(0s, {});
        EXPECT_TRUE(m_net->Sent.empty()) << "a restart does not lift the throttle";
    }
}

TEST_F(RemoteConfigTransportTest, AFetchAskedForWhileOneIsInFlightJoinsIt) {
    auto client = MakeClient();
    std::vector<TaskStatus> done;
    client->FetchAsync(0s, [&](TaskStatus s) { done.push_back(s); });
    // Adds its continuation to the fetch under way instead of sending a second request; the single
    // Complete below then serves both.
    client->FetchAsync(0s, [&](TaskStatus s) { done.push_back(s); });
    EXPECT_EQ(m_net->Sent.size(), 1u);
    EXPECT_TRUE(done.empty());
    ASSERT_TRUE(m_net->Complete(FakeNet::Answer(200, R"({"k":"v"})")));
    EXPECT_EQ(done, (std::vector<TaskStatus>{TaskStatus::Completed, TaskStatus::Completed}));
    EXPECT_EQ(client->Info().Status, LastFetchStatus::Success);
}

TEST_F(RemoteConfigTransportTest, AClientDestroyedMidFetchLeavesItsRequestUnanswered) {
    bool called = false;
    {
        auto client = MakeClient();
        client->FetchAsync(0s, [&](TaskStatus) { called = true; });
        // Makes sure a request is really pending when the client goes out of scope.
        ASSERT_EQ(m_net->InFlight.size(), 1u);
    }
    // The net outlives the client through the fixture's pointer, so it can still tell that the
    // transport was destroyed and its request dropped.
    EXPECT_TRUE(m_net->TransportGone);
    EXPECT_TRUE(m_net->InFlight.empty());
    // A continuation left in the main thread's queue would run during these frames.
    for (int i = 0; i < 5; ++i)
        bl::MainThread::Drain(++m_frame);
    EXPECT_FALSE(called);
}

} // namespace
