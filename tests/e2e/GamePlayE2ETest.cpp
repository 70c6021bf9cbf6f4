// The real executable plays levels with the autopilot (through the touch path) and
// the profile is read back afterwards, as a player's next start would.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/store/PersistentStore.h"
#include "support/BuslineRun.h"

namespace fs = std::filesystem;

namespace {

// Runs the game executable headless under the autopilot and checks both the attempts it reports
// and the profile it leaves behind. Each test builds its arguments around the fixture's profile
// path, and Busline turns the run into a PlayRun. StoredInt then reopens the profile, so it has to
// be called after the run has ended. One test plays the shipped levels, the other an altered copy
// of the assets.
struct PlayRun {
    int status = -1;
    std::vector<nlohmann::json> attempts; // the JSON lines on standard output
    std::string log;                      // standard error
};

// Standard error goes to a file in dir, which must already exist, so log text cannot mix with the
// JSON lines. Output lines that don't begin with '{' are skipped, while a malformed one that does
// makes parse throw.
PlayRun Busline(const std::string& args, const fs::path& dir) {
    const fs::path err = dir / "stderr.txt";
    const bl::test::ShellRun run =
        bl::test::RunShell(bl::test::BuslineCommand(args, "", "2>" + err.string()));
    PlayRun r;
    r.status = run.status;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '{') r.attempts.push_back(nlohmann::json::parse(line));
    r.log = bl::test::ReadText(err);
    return r;
}

// The -1 fallback keeps a missing key apart from a stored 0, which the checks that expect 0 depend
// on.
int StoredInt(const fs::path& profile, const std::string& key) {
    auto store = bl::PersistentStore::Open(profile);
    return store ? store->GetInt(key, -1) : -1;
}

class GamePlayE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id plus test name keeps concurrent runs and the tests of one run out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("busline_play_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        profile = dir / "profile.db";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir, profile;
};

TEST_F(GamePlayE2ETest, AutopilotWinsTheFirstThreeLevels) {
    PlayRun r = Busline("--headless --autopilot --attempts 3 --profile " + profile.string(), dir);
    ASSERT_EQ(r.status, 0) << r.log;
    ASSERT_EQ(r.attempts.size(), 3u) << r.log;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.attempts[i]["level"], i + 1);
        EXPECT_EQ(r.attempts[i]["result"], "success") << r.attempts[i].dump();
        EXPECT_GT(r.attempts[i]["seconds"].get<double>(), 1.0);
        EXPECT_EQ(r.attempts[i]["resets"], 0);
    }
    EXPECT_EQ(StoredInt(profile, "LevelNum"), 4);
    EXPECT_EQ(StoredInt(profile, "LevelPlayNew"), 3);
    EXPECT_EQ(StoredInt(profile, "LevelFailNew"), 0);
    // The first hold cleared the first-time hint for good.
    EXPECT_EQ(StoredInt(profile, "FirstGuide"), 0);
}

TEST_F(GamePlayE2ETest, AFallFailsTheAttemptAndTheLevelIsPlayedAgain) {
    // The same content, but level 1 starts the bus in the air beside the town, over
    // the fall zone.
    const fs::path assets = dir / "assets";
    // The level is edited in a copy, so the built assets stay intact for other tests.
    fs::copy(fs::path(BUSLINE_BUSLINE_EXE).parent_path() / "assets", assets, fs::copy_options::recursive);
    const fs::path levelFile = assets / "Level" / "Level_001.json";
    std::ifstream in(levelFile);
    nlohmann::ordered_json level = nlohmann::ordered_json::parse(in);
    // Closed before the same path is opened again for writing below.
    in.close();
    bool moved = false;
    for (auto& child : level["children"])
        if (child["name"] == "StartPos") {
            child["position"] = {900, 5, 900};
            moved = true;
        }
    // If no child is named StartPos the level would be unchanged, so stop here instead of playing
    // it.
    ASSERT_TRUE(moved);
    std::ofstream(levelFile) << level.dump(1);

    PlayRun r = Busline("--headless --autopilot --attempts 2 --assets " + assets.string() + " --profile " +
                            profile.string(),
                        dir);
    ASSERT_EQ(r.status, 0) << r.log;
    ASSERT_EQ(r.attempts.size(), 2u) << r.log;
    for (const auto& a : r.attempts) {
        EXPECT_EQ(a["level"], 1);
        EXPECT_EQ(a["result"], "fail") << a.dump();
    }
    EXPECT_EQ(StoredInt(profile, "LevelNum"), 1);
    // Expected to be 1 even though two attempts failed, both on level 1.
    EXPECT_EQ(StoredInt(profile, "LevelFailNew"), 1);
}

} // namespace
