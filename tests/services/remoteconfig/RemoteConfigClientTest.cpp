// The remote configuration client against a real HTTP server on the loopback
// interface: what a fetch does with each kind of answer, when values change, and
// what survives a restart.
#include "services/remoteconfig/RemoteConfigClient.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "services/http/desktop/HttpLib.h"
#include "support/LoopbackServer.h"
#include "support/ProfileFixture.h"

using namespace bl::svc;
using namespace std::chrono_literals;

namespace {

// Checks RemoteConfigClient from end to end: a test sets an answer on LocalServer, points a client
// at its URL, and reads back status, values and log lines. Fetch and Activate start the
// asynchronous calls and pump frames until the continuation has stored its result, so tests can
// read as straight-line code. Fetched values pass through two steps, stored by a fetch and then
// put in force by an activation. Clients built on the same Profile() share what was stored, which
// is how a restart is played out.
class LocalServer {
public:
    // The route is registered before the server starts. It looks up the handler anew for each
    // request, so a test can change the answer between two fetches.
    LocalServer() {
        m_http.Routes().Get("/config", [this](const httplib::Request&, httplib::Response& res) {
            // Counted before the handler runs, so a request whose answer is held back counts too.
            ++Hits;
            std::function<void(httplib::Response&)> h;
            {
                // The handler is copied under the lock and run outside it. One that blocks, as in
                // AnswerLate, would otherwise hold the mutex and block the next call to Answer as
                // well.
                std::lock_guard lock(m_mutex);
                h = m_handler;
            }
            if (h) h(res);
        });
        m_http.Start();
    }
    // The route reads m_handler: serving stops before it goes.
    ~LocalServer() { m_http.Stop(); }
    // Takes effect for requests that arrive from now on; one already being served goes on with its
    // own copy of the old handler.
    void Answer(std::function<void(httplib::Response&)> handler) {
        std::lock_guard lock(m_mutex);
        m_handler = std::move(handler);
    }
    void AnswerJson(int status, std::string body) {
        // Status and body are captured by value because the handler runs long after this call has
        // returned.
        Answer([status, body](httplib::Response& res) {
            res.status = status;
            res.set_content(body, "application/json");
        });
    }
    // Holds the answer until Release (or 5 s), to stand for a server that is slow.
    void AnswerLate() {
        Answer([this](httplib::Response& res) {
            m_http.HoldUntilReleased();
            res.set_content("{}", "application/json");
        });
    }
    void Release() { m_http.Release(); }
    std::string Url() const { return m_http.Url("/config"); }
    // Atomic because the route increments it while the test reads it from its own thread.
    std::atomic<int> Hits{0};

private:
    // Declared first and so destroyed last, after the mutex and the handler its route uses; hence
    // the explicit Stop in the destructor.
    bl::test::LoopbackServer m_http;
    std::mutex m_mutex;
    std::function<void(httplib::Response&)> m_handler;
};

class RemoteConfigClientTest : public bl::test::ProfileFixture {
protected:
    RemoteConfigClientTest() : ProfileFixture("busline-rc-", 2000) {}

    // Runs one fetch to its end and returns the status its continuation got. The default
    // expiration of zero makes the client ask its source even when it fetched a moment ago.
    TaskStatus Fetch(RemoteConfigClient& client, std::chrono::seconds expiration = 0s) {
        std::optional<TaskStatus> status;
        client.FetchAsync(expiration, [&](TaskStatus s) { status = s; });
        EXPECT_TRUE(Pump([&] { return status.has_value(); })) << "fetch never completed";
        // Canceled stands in when no status came; no test here expects it, so the caller's own
        // check fails too.
        return status.value_or(TaskStatus::Canceled);
    }
    // True when fetched values came into force, false when there was nothing new to activate.
    bool Activate(RemoteConfigClient& client) {
        std::optional<bool> activated;
        client.ActivateAsync([&](bool a) { activated = a; });
        EXPECT_TRUE(Pump([&] { return activated.has_value(); }));
        return activated.value_or(false);
    }
};

// Covers the three places a value can come from: "ad_banner" is in the defaults and the document,
// "ad_inter" in the defaults alone, and "missing" in neither.
TEST_F(RemoteConfigClientTest, SuccessfulFetchChangesValuesOnlyAfterActivate) {
    LocalServer server;
    server.AnswerJson(200, R"({"ad_banner":"remote-banner","extra":"x"})");
    RemoteConfigClient client(Profile());
    client.SetSource(server.Url());
    client.SetDefaultsAsync({{"ad_banner", "default-banner"}, {"ad_inter", "default-inter"}});

    EXPECT_EQ(Fetch(client), TaskStatus::Completed);
    EXPECT_EQ(client.Info().Status, LastFetchStatus::Success);
    EXPECT_GT(client.Info().FetchTime.time_since_epoch().count(), 0);
    EXPECT_EQ(client.GetString("ad_banner"), "default-banner") << "fetched values must wait for activation";
    EXPECT_EQ(client.GetValue("ad_banner").Source, ValueSource::Default);

    EXPECT_TRUE(Activate(client));
    EXPECT_EQ(client.GetString("ad_banner"), "remote-banner");
    EXPECT_EQ(client.GetValue("ad_banner").Source, ValueSource::Remote);
    // The document does not mention this key, so activation leaves its default showing.
    EXPECT_EQ(client.GetString("ad_inter"), "default-inter");
    EXPECT_EQ(client.GetValue("missing").Source, ValueSource::Static);
    EXPECT_FALSE(Activate(client)) << "nothing new to activate";
}

TEST_F(RemoteConfigClientTest, ContinuationsRunOnALaterFrameNotInline) {
    RemoteConfigClient client(Profile());
    bool defaultsSet = false;
    std::optional<DependencyStatus> dep;
    client.CheckDependencies([&](DependencyStatus s) { dep = s; });
    client.SetDefaultsAsync({{"k", "v"}}, [&] { defaultsSet = true; });
    // No frame has been drained since the two calls, so a continuation that had run by now would
    // have run inside the call itself.
    EXPECT_FALSE(defaultsSet);
    EXPECT_FALSE(dep.has_value());
    ASSERT_TRUE(Pump([&] { return defaultsSet && dep.has_value(); }));
    EXPECT_EQ(*dep, DependencyStatus::Available);
}

TEST_F(RemoteConfigClientTest, TooManyRequestsThrottlesUntilRetryAfter) {
    LocalServer server;
    server.Answer([](httplib::Response& res) {
        res.status = 429;
        res.set_header("Retry-After", "120");
    });
    RemoteConfigClient client(Profile());
    client.SetSource(server.Url());
    // The client reads the clock somewhere between these two samples, so the end of the throttle
    // must lie from before + 120 s to after + 120 s.
    auto before = std::chrono::system_clock::now();
    EXPECT_EQ(Fetch(client), TaskStatus::Faulted);
    auto after = std::chrono::system_clock::now();
    EXPECT_EQ(client.Info().Status, LastFetchStatus::Failure);
    EXPECT_EQ(client.Info().FailureReason, FetchFailureReason::Throttled);
    EXPECT_GE(client.Info().ThrottledEndTime, before + 120s);
    EXPECT_LE(client.Info().ThrottledEndTime, after + 120s);

    // While throttled the client keeps away from the server.
    server.AnswerJson(200, R"({"a":"b"})");
    // The server would now answer with a good document, so a fault here, with the hit count still
    // at 1, shows that it was not asked.
    EXPECT_EQ(Fetch(client), TaskStatus::Faulted);
    EXPECT_EQ(client.Info().FailureReason, FetchFailureReason::Throttled);
    EXPECT_EQ(server.Hits.load(), 1);
}

TEST_F(RemoteConfigClientTest, TooManyRequestsWithoutUsableRetryAfterThrottlesForTheDefault) {
    // No header at all, one that is not a number and a negative one: each must fall back to
    // DefaultThrottle.
    for (const char* header : {"", "soon", "-5"}) {
        SCOPED_TRACE(header);
        // The throttle is stored in the profile. Without this the second case would start out
        // throttled and never reach its own server.
        std::filesystem::remove(Profile());
        LocalServer server;
        server.Answer([header](httplib::Response& res) {
            res.status = 429;
            if (*header) res.set_header("Retry-After", header);
        });
        RemoteConfigClient client(Profile());
        client.SetSource(server.Url());
        auto before = std::chrono::system_clock::now();
        EXPECT_EQ(Fetch(client), TaskStatus::Faulted);
        EXPECT_EQ(client.Info().FailureReason, FetchFailureReason::Throttled);
        EXPECT_GE(client.Info().ThrottledEndTime, before + RemoteConfigClient::DefaultThrottle);
    }
}

TEST_F(RemoteConfigClientTest, BadAnswersFailWithErrorAndKeepValues) {
    struct Case {
        const char* name;
        std::function<void(LocalServer&)> setup;
        const char* logged;
    };
    // The oversize body holds 1100 * 1024 = 1126400 characters, over the 1048576 bytes of 1 MiB.
    // In "number value" the pair "a":"b" is fine by itself, yet the bad "n" beside it refuses the
    // whole document.
    const std::vector<Case> cases = {
        {"server error", [](LocalServer& s) { s.AnswerJson(500, "{}"); }, "HTTP 500"},
        {"oversize",
         [](LocalServer& s) { s.AnswerJson(200, "{\"a\":\"" + std::string(1100 * 1024, 'x') + "\"}"); },
         "larger than 1 MiB"},
        {"not json", [](LocalServer& s) { s.AnswerJson(200, "<html>hello</html>"); }, "not a JSON object"},
        {"json list", [](LocalServer& s) { s.AnswerJson(200, R"(["a","b"])"); }, "not a JSON object"},
        {"number value", [](LocalServer& s) { s.AnswerJson(200, R"({"a":"b","n":3})"); },
         "\"n\" is not a string"},
        {"nested value", [](LocalServer& s) { s.AnswerJson(200, R"({"a":{"b":"c"}})"); },
         "not a JSON object"},
        {"slow server", [](LocalServer& s) { s.AnswerLate(); }, "in time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalServer server;
        c.setup(server);
        RemoteConfigClient client(Profile());
        client.SetSource(server.Url());
        // Far below the 5 s for which AnswerLate holds its answer, so the slow server case ends by
        // the client's time-out.
        client.SetFetchTimeout(300ms);
        client.SetDefaultsAsync({{"a", "default"}});
        bl::LogCapture log;
        EXPECT_EQ(Fetch(client), TaskStatus::Faulted);
        EXPECT_EQ(client.Info().Status, LastFetchStatus::Failure);
        EXPECT_EQ(client.Info().FailureReason, FetchFailureReason::Error);
        EXPECT_TRUE(log.Contains(c.logged)) << "expected a log line with: " << c.logged;
        // A refused document leaves nothing behind to activate, not even its usable pairs.
        EXPECT_FALSE(Activate(client));
        EXPECT_EQ(client.GetString("a"), "default");
        // Lets the held answer of the slow server case go before the server is destroyed; the
        // other cases hold nothing.
        server.Release();
    }
}

TEST_F(RemoteConfigClientTest, UnreachableServerFails) {
    // A port with no listener, so the connection itself fails, which is logged differently from an
    // answer that comes too late.
    int port = bl::test::FreePort();
    RemoteConfigClient client(Profile());
    client.SetSource("http://127.0.0.1:" + std::to_string(port) + "/config");
    client.SetFetchTimeout(300ms);
    bl::LogCapture log;
    EXPECT_EQ(Fetch(client), TaskStatus::Faulted);
    EXPECT_EQ(client.Info().FailureReason, FetchFailureReason::Error);
    EXPECT_TRUE(log.Contains("unreachable"));
}

TEST_F(RemoteConfigClientTest, FetchWithinCacheExpirationStaysOffTheNetwork) {
    LocalServer server;
    server.AnswerJson(200, R"({"a":"1"})");
    RemoteConfigClient client(Profile());
    client.SetSource(server.Url());
    EXPECT_EQ(Fetch(client, 0s), TaskStatus::Completed);
    // The first fetch is far younger than 3600 s, so this one completes from what is stored and
    // the hit count stays at 1.
    EXPECT_EQ(Fetch(client, 3600s), TaskStatus::Completed);
    EXPECT_EQ(server.Hits.load(), 1);
    EXPECT_EQ(Fetch(client, 0s), TaskStatus::Completed) << "zero expiration always asks the source";
    EXPECT_EQ(server.Hits.load(), 2);
}

TEST_F(RemoteConfigClientTest, ActivatedValuesSurviveARestartWithoutTheSource) {
    {
        LocalServer server;
        server.AnswerJson(200, R"({"ad_inter":"remote-1"})");
        RemoteConfigClient client(Profile());
        client.SetSource(server.Url());
        ASSERT_EQ(Fetch(client), TaskStatus::Completed);
        ASSERT_TRUE(Activate(client));
    }
    RemoteConfigClient later(Profile());
    // With nothing to answer at this address, the remote value checked below can come from the
    // profile alone.
    later.SetSource("http://127.0.0.1:" + std::to_string(bl::test::FreePort()) + "/config");
    later.SetFetchTimeout(300ms);
    later.SetDefaultsAsync({{"ad_inter", "default"}});
    EXPECT_EQ(Fetch(later), TaskStatus::Faulted);
    // The failed fetch does not disturb the activated value, which also wins over the default just
    // set.
    EXPECT_EQ(later.GetString("ad_inter"), "remote-1");
    EXPECT_EQ(later.GetValue("ad_inter").Source, ValueSource::Remote);
}

TEST_F(RemoteConfigClientTest, FetchedButNotActivatedValuesCanBeActivatedAfterARestart) {
    {
        LocalServer server;
        server.AnswerJson(200, R"({"k":"fetched"})");
        RemoteConfigClient client(Profile());
        client.SetSource(server.Url());
        ASSERT_EQ(Fetch(client), TaskStatus::Completed);
    }
    RemoteConfigClient later(Profile());
    // The fetched value is stored but not in force, and the key has no default, so the string is
    // empty. Activating needs no source: none is set on this client.
    EXPECT_EQ(later.GetString("k"), "");
    EXPECT_TRUE(Activate(later));
    EXPECT_EQ(later.GetString("k"), "fetched");
}

TEST_F(RemoteConfigClientTest, LocalFileSource) {
    auto file = m_dir / "remote.json";
    // The temporary stream is closed at the end of the statement, so the whole document is on disk
    // before the fetch reads it.
    std::ofstream(file) << R"({"ad_banner":"from-file"})";
    RemoteConfigClient client(Profile());
    client.SetSource(file.string());
    EXPECT_EQ(Fetch(client), TaskStatus::Completed);
    EXPECT_TRUE(Activate(client));
    EXPECT_EQ(client.GetString("ad_banner"), "from-file");

    // A missing file faults the fetch as a dead server does, and the activated value stays.
    client.SetSource((m_dir / "missing.json").string());
    EXPECT_EQ(Fetch(client), TaskStatus::Faulted);
    EXPECT_EQ(client.GetString("ad_banner"), "from-file");
}

TEST_F(RemoteConfigClientTest, DestroyingTheClientMidFetchDropsTheContinuation) {
    LocalServer server;
    server.AnswerLate();
    // Declared outside the client's scope, so a late continuation would still write to a living
    // variable and be noticed.
    bool called = false;
    {
        RemoteConfigClient client(Profile());
        client.SetSource(server.Url());
        client.FetchAsync(0s, [&](TaskStatus) { called = true; });
        // Gives the request time to get under way, so that the client is destroyed with its fetch
        // pending.
        std::this_thread::sleep_for(50ms);
    } // must not wait for the server's 5 s
    server.Release();
    // Draining several frames gives a continuation that was queued after all the chance to run and
    // fail the check.
    for (int i = 0; i < 20; ++i)
        bl::MainThread::Drain(++m_frame);
    EXPECT_FALSE(called);
}

TEST_F(RemoteConfigClientTest, UnusableProfileReportsDependencyUnavailable) {
    // The parent directory does not exist, so the profile database cannot be created there.
    RemoteConfigClient client(m_dir / "no-such-dir" / "profile.db");
    std::optional<DependencyStatus> dep;
    client.CheckDependencies([&](DependencyStatus s) { dep = s; });
    ASSERT_TRUE(Pump([&] { return dep.has_value(); }));
    EXPECT_EQ(*dep, DependencyStatus::UnavailableOther);
}

} // namespace
