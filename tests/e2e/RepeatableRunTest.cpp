// A headless run repeats exactly without --seed, on a busy machine too; a level
// plays the same however it is reached; the seed decides the A/B group and the
// analytics ids, all 64 bits of it.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "RunSession.h"
#include "support/BuslineRun.h"

namespace fs = std::filesystem;

namespace {

struct RunOutput {
    int status = -1;
    std::string out;  // the JSON lines
    long frames = -1; // from "busline: stopped after N frames"
    std::string err;
};

class RepeatableRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("busline_repeat_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // A fresh profile per run unless the arguments name one (--level makes its own).
    RunOutput Busline(const std::string& args) {
        const fs::path err = m_dir / ("err" + std::to_string(m_runs));
        const fs::path profile = m_dir / ("profile" + std::to_string(m_runs++) + ".db");
        const bl::test::ShellRun run = bl::test::RunShell(bl::test::BuslineCommand(
            args + (args.find("--level") == std::string::npos ? " --profile " + profile.string() : ""), "",
            "2>" + err.string()));
        RunOutput r;
        r.status = run.status;
        r.out = run.out;
        r.err = bl::test::ReadText(err);
        std::smatch m;
        if (std::regex_search(r.err, m, std::regex("stopped after ([0-9]+) frames")))
            r.frames = std::stol(m[1]);
        m_lastProfile = profile;
        return r;
    }

    fs::path m_dir;
    fs::path m_lastProfile;
    int m_runs = 0;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// Threads spinning on the one CPU this test and the runs it starts are held to, so
// the run's own threads (remote configuration, the store) are late and its frames
// take far longer in real time than they do unloaded.
class CpuLoad {
public:
    CpuLoad() {
        pthread_getaffinity_np(pthread_self(), sizeof m_saved, &m_saved);
        int cpu = 0;
        while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &m_saved))
            ++cpu;
        CPU_ZERO(&m_one);
        CPU_SET(cpu, &m_one);
        // Children inherit the mask of the thread that starts them.
        pthread_setaffinity_np(pthread_self(), sizeof m_one, &m_one);
        for (int i = 0; i < 3; ++i)
            m_burners.emplace_back([this] {
                pthread_setaffinity_np(pthread_self(), sizeof m_one, &m_one);
                volatile std::uint64_t x = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    x = x + 1;
            });
    }
    ~CpuLoad() {
        m_stop = true;
        for (auto& t : m_burners)
            t.join();
        pthread_setaffinity_np(pthread_self(), sizeof m_saved, &m_saved);
    }

private:
    cpu_set_t m_saved{}, m_one{};
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_burners;
};

// The profile's A/B group (-1 when none) and the analytics install id (0 when none).
std::pair<int, std::int64_t> GroupAndInstall(const fs::path& profile) {
    std::pair<int, std::int64_t> out{-1, 0};
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(profile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        auto one = [db](const char* sql, auto& into) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                into = static_cast<std::remove_reference_t<decltype(into)>>(sqlite3_column_int64(st, 0));
            sqlite3_finalize(st);
        };
        one("SELECT value FROM prefs WHERE key = 'ABTest'", out.first);
        one("SELECT value FROM analytics_meta WHERE name = 'install_id'", out.second);
    }
    sqlite3_close(db);
    return out;
}

TEST_F(RepeatableRunTest, TheAutopilotRepeatsWithoutASeedEvenUnderLoad) {
    const std::string args = "--headless --autopilot --attempts 3";
    const RunOutput first = Busline(args);
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(Lines(first.out).size(), 3u) << first.out;
    for (const auto& line : Lines(first.out))
        EXPECT_NE(line.find("\"result\":\"success\""), std::string::npos) << line;
    ASSERT_GT(first.frames, 0) << first.err;

    RunOutput loaded;
    {
        CpuLoad load;
        loaded = Busline(args);
    }
    const struct {
        const char* what;
        RunOutput run;
    } others[] = {
        {"again", Busline(args)},
        {"on a loaded CPU", loaded},
        {"with the default seed given", Busline(args + " --seed " + std::to_string(RunSession::DefaultSeed))},
    };
    for (const auto& o : others) {
        SCOPED_TRACE(o.what);
        EXPECT_EQ(o.run.status, 0) << o.run.err;
        EXPECT_EQ(o.run.out, first.out);
        EXPECT_EQ(o.run.frames, first.frames);
    }
}

TEST_F(RepeatableRunTest, ALevelPlaysTheSameHoweverItIsReached) {
    // Started directly, or after the level before it was won.
    for (int level : {3, 29}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const RunOutput direct =
            Busline("--headless --autopilot --attempts 1 --level " + std::to_string(level));
        const RunOutput after =
            Busline("--headless --autopilot --attempts 2 --level " + std::to_string(level - 1));
        ASSERT_EQ(direct.status, 0) << direct.err;
        ASSERT_EQ(after.status, 0) << after.err;
        const auto directLines = Lines(direct.out), afterLines = Lines(after.out);
        ASSERT_EQ(directLines.size(), 1u) << direct.out;
        ASSERT_EQ(afterLines.size(), 2u) << after.out;
        EXPECT_NE(directLines[0].find("\"level\":" + std::to_string(level) + ","), std::string::npos)
            << directLines[0];
        EXPECT_EQ(afterLines[1], directLines[0]);
    }
}

TEST_F(RepeatableRunTest, TheSeedDecidesTheGroupAndTheAnalyticsIdsWithAllItsBits) {
    std::set<int> groups;
    std::set<std::int64_t> installs;
    // Beyond 32 bits: 2^32 and 2^64 - 1 would be 0 and 4294967295 if the seed were cut.
    const std::string seeds[] = {
        "0", "1", "2", "3", "4", "5", "6", "7", "8", "4294967295", "4294967296", "18446744073709551615",
    };
    for (const auto& seed : seeds) {
        SCOPED_TRACE("seed " + seed);
        const RunOutput r = Busline("--headless --frames 3 --seed " + seed);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto [group, install] = GroupAndInstall(m_lastProfile);
        ASSERT_TRUE(group == 0 || group == 1) << group;
        ASSERT_NE(install, 0);
        groups.insert(group);
        EXPECT_TRUE(installs.insert(install).second) << "another seed drew the same id";
        ASSERT_EQ(Busline("--headless --frames 3 --seed " + seed).status, 0);
        EXPECT_EQ(GroupAndInstall(m_lastProfile), std::make_pair(group, install))
            << "a fresh player, the same draw";
    }
    EXPECT_EQ(groups.size(), 2u) << "seeds put fresh players in both groups";
}

} // namespace
