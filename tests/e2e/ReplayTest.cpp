// A recorded run replays to the same final state (results, the bus pose to the
// bit, the profile), a recording that was tampered with does not, and --level
// plays on a throwaway profile without touching the player's.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/BuslineRun.h"

namespace fs = std::filesystem;

namespace {

// Starts the real executable in child processes and judges it by exit status, printed output and
// the recording it leaves. A recording is a file of JSON lines: a header with seed and profile,
// the input events, and a last line with the final state under "end". Lines and WriteLines turn it
// into JSON values and back, so a test can inspect a recording or alter it before a replay.
struct RunOutput {
    int status = -1;
    std::string out;
};

// Error output is thrown away, so out holds standard output only.
RunOutput Busline(const std::string& args, const std::string& env = "") {
    const bl::test::ShellRun run = bl::test::RunShell(bl::test::BuslineCommand(args, env, "2>/dev/null"));
    return {run.status, run.out};
}

// A malformed line throws and fails the test; a file that cannot be opened gives an empty list,
// which the callers' size checks catch.
std::vector<nlohmann::json> Lines(const fs::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

void WriteLines(const fs::path& file, const std::vector<nlohmann::json>& lines) {
    std::ofstream out(file);
    for (const auto& l : lines)
        out << l.dump() << "\n";
}

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("busline_replay_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(ReplayTest, AWindowRunOfALevelReplaysHeadlessToTheSameFinalState) {
    // A window run measures real frame times, so every frame may differ: the
    // recording carries them, and the replay must reproduce the run bit for bit.
    const fs::path rec = dir / "run.jsonl";
    const RunOutput recorded =
        Busline("--autopilot --attempts 1 --level 1 --window 320x180 --record " + rec.string(),
                "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
    ASSERT_EQ(recorded.status, 0) << recorded.out;
    const auto lines = Lines(rec);
    // At least the header, one event and the end line.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front()["recording"], "busline-input");
    EXPECT_TRUE(lines.front()["seed"].is_number_integer()) << "a recording always has its seed";
    EXPECT_EQ(lines.front()["profile"]["LevelNum"], 1);
    const auto& end = lines.back()["end"];
    ASSERT_EQ(end["results"].size(), 1u);
    EXPECT_EQ(end["results"][0]["result"], "success");
    ASSERT_TRUE(end["bus"].is_object());
    int presses = 0;
    // The header and end lines have no "e", so value() gives them an empty string and they are not
    // counted.
    for (const auto& l : lines)
        presses += l.value("e", "") == "down";
    EXPECT_GT(presses, 1) << "the tap to start and the wheel are in the recording";

    // No level or seed is passed, since both come from the recording.
    const RunOutput replay = Busline("--replay " + rec.string());
    EXPECT_EQ(replay.status, 0) << replay.out;
    EXPECT_NE(replay.out.find("replay: same final state"), std::string::npos) << replay.out;

    // Lifting the wheel finger early changes the drive: the replay must notice.
    auto tampered = lines;
    // Walks backwards to the last release of pointer 1. Testing i before the decrement lets the
    // unsigned index reach 0 without wrapping.
    for (size_t i = tampered.size(); i-- > 0;)
        if (tampered[i].value("e", "") == "up" && tampered[i].value("id", 0) == 1) {
            // A release with "f" 900 moves to 700.
            tampered[i]["f"] = tampered[i]["f"].get<long>() - 200;
            // Puts the moved event back in order. The header and the end line stay outside the
            // range, and the stable sort keeps events with equal "f" in their recorded sequence.
            std::stable_sort(tampered.begin() + 1, tampered.end() - 1, [](const auto& a, const auto& b) {
                return a.value("f", 0L) < b.value("f", 0L);
            });
            break;
        }
    WriteLines(dir / "tampered.jsonl", tampered);
    const RunOutput differs = Busline("--replay " + (dir / "tampered.jsonl").string());
    // Status 3 means the replay ran but ended in another state, as opposed to 0 for a match.
    EXPECT_EQ(differs.status, 3) << differs.out;
    EXPECT_NE(differs.out.find("differs"), std::string::npos) << differs.out;
}

TEST_F(ReplayTest, LevelStartsOnAThrowawayProfile) {
    const fs::path profile = dir / "player.db";
    const fs::path rec = dir / "run.jsonl";
    // Passes --level and --profile together to show that the level run leaves the named profile
    // alone.
    const RunOutput run = Busline("--headless --frames 300 --level 2 --profile " + profile.string() +
                                  " --record " + rec.string());
    ASSERT_EQ(run.status, 0);
    const auto lines = Lines(rec);
    ASSERT_GE(lines.size(), 2u);
    // Compares the whole object, so any further key in the starting profile would fail too.
    EXPECT_EQ(lines.front()["profile"], (nlohmann::json{{"LevelNum", 2}})) << "a fresh profile at level 2";
    EXPECT_EQ(lines.back()["end"]["level"], 2) << "the attempt plays level 2";
    EXPECT_TRUE(lines.back()["end"]["bus"].is_object()) << "with its bus on the road";
    EXPECT_FALSE(fs::exists(profile)) << "the player's profile is neither created nor changed";
}

TEST_F(ReplayTest, ABrokenRecordingIsRefusedWithItsLine) {
    // The header is valid and the unknown event stands on the second line, hence "bad.jsonl:2" in
    // the message.
    std::ofstream(dir / "bad.jsonl")
        << R"({"recording":"busline-input","version":1,"seed":1,"settings":{},"profile":{}})"
        << "\n{\"f\":3,\"e\":\"wiggle\"}\n";
    const bl::test::ShellRun r = bl::test::RunBusline("--replay " + (dir / "bad.jsonl").string());
    EXPECT_EQ(r.status, 64);
    EXPECT_NE(r.out.find("bad.jsonl:2: unknown event"), std::string::npos) << r.out;
}

} // namespace
