// The real executable plays with the autopilot; the analytics events its game flow
// produces are read back with `busline events` and, through the upload path, at a
// local collector.
//
// How to make the autopilot fail: copy the built assets folder, move the
// "StartPos" child of Level/Level_001.json far outside the town (900, 5, 900, over
// the fall zone), and run with `--assets COPY`: every attempt at level 1 then
// falls off the map.
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "services/analytics/UploadCodec.h"
#include "services/http/desktop/HttpLib.h"
#include "support/BuslineRun.h"
#include "support/LoopbackServer.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int status = -1;
    std::string out, log;
};

RunResult Busline(const std::string& args, const fs::path& dir) {
    const fs::path err = dir / "stderr.txt";
    const bl::test::ShellRun run =
        bl::test::RunShell(bl::test::BuslineCommand(args, "", "2>" + err.string()));
    return {run.status, run.out, bl::test::ReadText(err)};
}

// The events the game controller, its end sequences and the bus send; the ad
// layer's counters interleave with them at moments of their own and are left out.
bool GameFlow(const std::string& id) {
    for (const char* prefix : {"Start:game:", "Complete:game:", "Fail:game:", "Complete:continuePage2:",
                               "Complete:hitheart:", "homepage:enter"})
        if (id.rfind(prefix, 0) == 0) return true;
    return false;
}

struct Recorded {
    std::vector<std::string> ids; // game-flow ids, in order
    std::set<std::string> groups; // custom dimension 01 of every game event
    std::vector<std::string> states;
};

Recorded Events(const fs::path& profile, const fs::path& dir) {
    RunResult r = Busline("events --profile " + profile.string(), dir);
    EXPECT_EQ(r.status, 0) << r.log;
    Recorded rec;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        auto row = nlohmann::json::parse(line);
        if (row["channel"] != "game") continue;
        const auto& event = row["event"];
        rec.groups.insert(event.value("custom_01", "<none>"));
        const std::string id = event.value("event_id", "");
        if (GameFlow(id)) {
            rec.ids.push_back(id);
            rec.states.push_back(row["state"]);
        }
    }
    return rec;
}

// A fresh player's first two levels, both won without a reset.
const std::vector<std::string> kTwoWonLevels = {
    "Start:game:level:1",         "Start:game:times:1",
    "Start:game:people:1",        "homepage:enter",
    "Complete:game:people:1",     "Complete:game:level:1",
    "Complete:continuePage2:0:1", "Start:game:level:2",
    "Start:game:times:2",         "Start:game:people:2",
    "Complete:game:people:2",     "Complete:game:level:2",
    "Complete:continuePage2:0:2",
};

// Two attempts at level 1 that both fall off the map: the first failure at the
// newest level is reported once, the per-attempt ones every time, and the failure
// progression event only when the failure screen has opened.
const std::vector<std::string> kTwoFalls = {
    "Start:game:level:1", "Start:game:times:1", "Start:game:people:1",       "homepage:enter",
    "Fail:game:times:1",  "Fail:game:people:1", "Complete:hitheart:times:1", "Fail:game:level:1",
    "Start:game:level:1", "Start:game:times:1", "Fail:game:times:1",         "Complete:hitheart:times:1",
    "Fail:game:level:1",
};

class AnalyticsE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("busline_analytics_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        profile = dir / "profile.db";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir, profile;
};

TEST_F(AnalyticsE2ETest, TwoWonLevelsListTheirEventsInOrder) {
    RunResult r = Busline("--headless --autopilot --attempts 2 --profile " + profile.string(), dir);
    ASSERT_EQ(r.status, 0) << r.log;
    ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
    ASSERT_EQ(r.out.find("\"fail\""), std::string::npos) << r.out;

    Recorded rec = Events(profile, dir);
    EXPECT_EQ(rec.ids, kTwoWonLevels);
    // Every event is labelled with the player's one A/B group.
    ASSERT_EQ(rec.groups.size(), 1u);
    EXPECT_TRUE(rec.groups.count("level-a") || rec.groups.count("level-b")) << *rec.groups.begin();
}

TEST_F(AnalyticsE2ETest, FallsSendThePerAttemptFirstFailureAndFailureScreenEvents) {
    const fs::path assets = dir / "assets";
    fs::copy(fs::path(BUSLINE_BUSLINE_EXE).parent_path() / "assets", assets, fs::copy_options::recursive);
    const fs::path levelFile = assets / "Level" / "Level_001.json";
    std::ifstream in(levelFile);
    nlohmann::ordered_json level = nlohmann::ordered_json::parse(in);
    in.close();
    bool moved = false;
    for (auto& child : level["children"])
        if (child["name"] == "StartPos") {
            child["position"] = {900, 5, 900};
            moved = true;
        }
    ASSERT_TRUE(moved);
    std::ofstream(levelFile) << level.dump(1);

    RunResult r = Busline("--headless --autopilot --attempts 2 --assets " + assets.string() + " --profile " +
                              profile.string(),
                          dir);
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(Events(profile, dir).ids, kTwoFalls);
}

// A collector in the REST shape the client speaks: an init answer, then gzip'd,
// signed JSON arrays of events.
class Collector {
public:
    Collector() {
        m_http.KeepGzipBodiesAsSent();
        httplib::Server& routes = m_http.Routes();
        routes.Post(R"(/v2/([^/]+)/init)", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"configs": {}})", "application/json");
        });
        routes.Post(R"(/v2/([^/]+)/events)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            auto json = bl::svc::UploadCodec::Gunzip(req.body, 4 << 20);
            auto list = json ? nlohmann::json::parse(*json, nullptr, false) : nlohmann::json();
            if (req.get_header_value("X-Sent-Encoding") != "gzip" ||
                req.get_header_value("Authorization").empty() || !list.is_array()) {
                ++BadRequests;
                res.status = 400;
                return;
            }
            for (auto& e : list) {
                ++ByUuid[e.value("event_uuid", "")];
                const std::string id = e.value("event_id", "");
                if (GameFlow(id)) Ids.push_back(id);
            }
            res.set_content("{}", "application/json");
        });
        m_http.Start();
    }
    // The routes use the members below: serving stops before they go.
    ~Collector() { m_http.Stop(); }
    int Port() const { return m_http.Port(); }
    std::mutex m_mutex;
    std::vector<std::string> Ids;
    std::map<std::string, int> ByUuid;
    int BadRequests = 0;

private:
    bl::test::LoopbackServer m_http;
};

TEST_F(AnalyticsE2ETest, TheUploadPathDeliversTheSameEventsEachOnce) {
    Collector collector;
    ASSERT_GT(collector.Port(), 0);
    RunResult r = Busline("--headless --autopilot --attempts 2 --profile " + profile.string() +
                              " --analytics-url http://127.0.0.1:" + std::to_string(collector.Port()),
                          dir);
    ASSERT_EQ(r.status, 0) << r.log;

    std::lock_guard lock(collector.m_mutex);
    EXPECT_EQ(collector.BadRequests, 0);
    EXPECT_EQ(collector.Ids, kTwoWonLevels);
    for (const auto& [uuid, count] : collector.ByUuid) {
        EXPECT_FALSE(uuid.empty());
        EXPECT_EQ(count, 1) << uuid << " delivered more than once";
    }
    // What was delivered is marked so, and a later start sends none of it again.
    Recorded rec = Events(profile, dir);
    EXPECT_EQ(rec.ids, kTwoWonLevels);
    for (std::size_t i = 0; i < rec.states.size(); ++i)
        EXPECT_EQ(rec.states[i], "sent") << rec.ids[i];
}

} // namespace
