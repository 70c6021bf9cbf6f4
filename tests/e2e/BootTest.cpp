// Runs the real executable headless, as a player's machine or CI would.
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "services/http/desktop/HttpLib.h"
#include "support/BuslineRun.h"

namespace fs = std::filesystem;

namespace {

// Gives each test an empty directory of its own and a profile path inside it. The tests hand that
// path to the program with --profile, so several runs within one test share one profile file,
// while the next test starts without any.
class BootTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's way. Tests
        // in the same process get the same name, which is why a leftover directory is removed
        // before the new one is made.
        dir = fs::temp_directory_path() / ("busline_e2e_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Only the path is built here. The file must not exist yet, since the first test checks
        // that the program creates it.
        profile = (dir / "profile.db").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string profile;
};

TEST_F(BootTest, HeadlessBootReachesMainAndStopsAtTheTimeLimit) {
    bl::test::ShellRun r = bl::test::RunBusline("--headless -v --seconds 3 --profile " + profile);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("scene loaded: Boot (Single)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("scene loaded: Main (Single)"), std::string::npos) << r.out;
    // The game controller writes its own line for each scene, once: the engine no
    // longer writes one of that wording.
    const auto mainLine = r.out.find("OnSceneLoaded: Main, Single");
    EXPECT_NE(mainLine, std::string::npos) << r.out;
    // Searching from one past the first hit finds a second copy of the line. If the first search
    // failed, npos + 1 wraps to 0 and this merely repeats it, so the check above is the one that
    // reports a missing line.
    EXPECT_EQ(r.out.find("OnSceneLoaded: Main, Single", mainLine + 1), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("OnSceneLoaded: World_01, Additive"), std::string::npos) << r.out;
    // 3 seconds at 60 frames a second make 180 frames.
    EXPECT_NE(r.out.find("180 frames"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(profile)) << "the profile is created on first run";
}

TEST_F(BootTest, FixedFrameTimeAndFrameLimit) {
    bl::test::ShellRun r = bl::test::RunBusline("--headless --frames 30 --fixed-dt 0.1 --profile " + profile);
    EXPECT_EQ(r.status, 0) << r.out;
    // 30 frames of 0.1 s each add up to the 3.00 s reported.
    EXPECT_NE(r.out.find("30 frames, 3.00 s"), std::string::npos) << r.out;
}

TEST_F(BootTest, BrokenMainSceneExitsNonZeroNamingTheFile) {
    // A copy of the asset folder whose "Main" (or "Boot") is damaged.
    fs::path assets = dir / "assets";
    // The damage is done to a copy, so the repository's own assets stay as they are for other
    // tests.
    fs::copy(fs::path(BUSLINE_REPO_DIR) / "assets", assets, fs::copy_options::recursive);
    // Read before the loop starts overwriting files, so this is the sound text.
    const std::string original = [&] {
        std::ifstream in(assets / "scenes" / "Boot.json");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    struct Case {
        const char* scene;
        const char* text;
        // Where in the JSON the bad value sits; the program's output must contain it.
        const char* path;
    };
    const Case cases[] = {
        {"Main", R"({"objects": [ {"name": "X", "components": [ {"type": "NoSuchThing"} ]} ]})",
         "/objects/0/components/0/type"},
        // A number beyond double used to abort (Boot) or be skipped with exit 0 (Main).
        {"Main", R"({"objects": [ {"name": "X", "position": [0, 1e400, 0]} ]})", "/objects/0/position/1"},
        {"Boot", R"({"objects": [ {"name": "X", "scale": [1e400, 1, 1]} ]})", "/objects/0/scale/0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Boot.json is put back first, then the case's own scene is damaged, so a Main case meets
        // a sound Boot whatever ran before it. Main.json is not restored: the Boot case has to
        // fail on Boot.json before Main matters. Both streams are temporaries, closed at the end
        // of their statement, so the text is on disk before the program starts.
        std::ofstream(assets / "scenes" / "Boot.json") << original;
        std::ofstream(assets / "scenes" / (std::string(c.scene) + ".json")) << c.text;
        bl::test::ShellRun r = bl::test::RunBusline("--headless --seconds 5 --profile " + profile +
                                                    " --assets " + assets.string());
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(std::string(c.scene) + ".json"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.path), std::string::npos) << r.out;
    }
}

TEST_F(BootTest, BadNumbersAndUrlsOnTheCommandLineAreUsageErrors) {
    const std::string longUrl = "http://host/" + std::string(120000, 'a');
    struct Case {
        std::string args;
        std::string says; // part of the message ("" when any message will do)
    };
    // Several values sit just past a limit: 18446744073709551616 is 2^64 and 4294967296 is 2^32,
    // each one more than the largest seed its command takes.
    const Case cases[] = {
        {"--window 99999999999x100", ""},
        {"--window " + std::string(120000, '9') + "x100", ""},
        {"--window 10x10", ""},
        {"--window 1280x", ""},
        {"--frames 99999999999999999999999", "from 0 to 9223372036854775807"},
        {"--frames -1", "--frames: expected a whole number from 0 to 9223372036854775807, got -1"},
        {"--seconds nan", "a finite number of at least 0, got nan"},
        {"--seconds 1e999", "a finite number of at least 0"},
        {"--seconds -3", "a finite number of at least 0, got -3"},
        {"--fixed-dt inf", "from 1e-06 to 1"},
        {"--fixed-dt 1e300", "from 1e-06 to 1"},
        {"--fixed-dt 0", "--fixed-dt: expected a number from 1e-06 to 1, got 0"},
        {"--render-scale 2", "from 0.5 to 1, got 2"},
        {"--attempts 99999999999", "from 1 to 2147483647"},
        {"--attempts 0", "from 1 to 2147483647, got 0"},
        {"--level 0", "from 1 to 2147483647, got 0"},
        // The seed takes all 64 bits; beyond them it is refused, never cut.
        {"--seed 1e5", "from 0 to 18446744073709551615, got 1e5"},
        {"--seed -1", "from 0 to 18446744073709551615, got -1"},
        {"--seed 18446744073709551616", "from 0 to 18446744073709551615, got 18446744073709551616"},
        {"ads-sim --seed 4294967296", "from 0 to 4294967295, got 4294967296"},
        {"ads-sim --requests 0", "from 1 to 2147483647, got 0"},
        {"--analytics-url " + longUrl, ""},
        {"--analytics-url ftp://host/x", ""},
        {"--remote-config " + longUrl, ""},
    };
    for (const auto& c : cases) {
        // Cut short because some arguments are 120000 characters long.
        SCOPED_TRACE(c.args.substr(0, 60));
        bl::test::ShellRun r =
            bl::test::RunBusline("--headless --frames 1 --profile " + profile + " " + c.args);
        // 64 is the conventional EX_USAGE status, distinct from the 1 expected for a broken scene
        // and the 2 for a missing display.
        EXPECT_EQ(r.status, 64) << r.out.substr(0, 400);
        EXPECT_FALSE(r.out.empty()) << "a message says what is wrong";
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out.substr(0, 400);
        // The limits of a double (309 digits) are no bound of any flag.
        EXPECT_EQ(r.out.find("1797693"), std::string::npos) << r.out.substr(0, 400);
    }
    // The accepting side of the same limits: 2^64 - 1 is still a valid seed, and leading zeros are
    // allowed.
    for (const char* good : {"--window 800x600", "--seed 18446744073709551615", "--seed 007"})
        EXPECT_EQ(bl::test::RunBusline("--headless --frames 1 --profile " + profile + " " + good).status, 0)
            << good;
}

TEST_F(BootTest, NoDisplayExitsWithStatusTwoAndSuggestsHeadless) {
    // SDL_VIDEODRIVER is unset along with the display variables, because a value such as
    // "offscreen" would let a window open without a display.
    bl::test::ShellRun r = bl::test::RunBusline("--frames 5 --profile " + profile,
                                                "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("--headless"), std::string::npos) << r.out;
}

TEST_F(BootTest, AnalyticsUrlFlagReachesTheCollector) {
    httplib::Server collector;
    // Atomic because the handlers run on the server's threads while the test reads the results on
    // its own.
    std::atomic<int> inits{0};
    std::atomic<bool> signedRequest{false};
    collector.Post(R"(/v2/([^/]+)/init)", [&](const httplib::Request& req, httplib::Response& res) {
        ++inits;
        // Records only that the latest init request carried an Authorization header; its content
        // is not verified.
        signedRequest = !req.get_header_value("Authorization").empty();
        res.set_content(R"({"configs": {}})", "application/json");
    });
    collector.Post(R"(/v2/([^/]+)/events)", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{}", "application/json");
    });
    // Binding before the thread starts makes the port known for the command line. The assertion
    // also has to come before the thread exists, since returning past a joinable std::thread would
    // terminate the process.
    int port = collector.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serve([&] { collector.listen_after_bind(); });
    bl::test::ShellRun r = bl::test::RunBusline("--headless --seconds 2 --profile " + profile +
                                                " --analytics-url http://127.0.0.1:" + std::to_string(port));
    // stop() makes listen_after_bind return so that join can finish. Both come before the checks,
    // as the thread uses this function's locals by reference.
    collector.stop();
    serve.join();
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_GE(inits.load(), 1)
        << "the client starts its session with the collector named on the command line\n"
        << r.out;
    EXPECT_TRUE(signedRequest.load());
}

// PNG width and height from the file's header (0, 0 when it is no PNG).
std::pair<int, int> PngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // 24 bytes are enough: an 8-byte signature, the first chunk's 4-byte length and 4-byte type,
    // then width at 16 and height at 20.
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), 24);
    // A missing or shorter file leaves the stream failed, so it also gives 0, 0.
    if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    // PNG stores numbers high byte first: 0, 0, 7, 128 gives 7 * 256 + 128 = 1920.
    auto be = [&](int i) {
        return int(h[i]) << 24 | int(h[i + 1]) << 16 | int(h[i + 2]) << 8 | int(h[i + 3]);
    };
    return {be(16), be(20)};
}

TEST_F(BootTest, ADevicePresetOpensTheWindowAtThatDevicesSize) {
    struct Case {
        const char* args;
        int w, h;
    };
    const Case cases[] = {
        {"--device phone", 1920, 1080},
        {"--device phone-notch", 2436, 1125},
        {"--device tablet", 2048, 1536},
        {"--device tablet --window 1000x750", 1000, 750}, // --window wins
    };
    for (const Case& c : cases) {
        const fs::path shot = dir / "shot.png";
        // Without this, a run that wrote no picture could pass on the one left by the case before.
        fs::remove(shot);
        // These runs are not headless: SDL's offscreen driver provides a real window size without
        // a display.
        bl::test::ShellRun r =
            bl::test::RunBusline(std::string(c.args) + " --frames 2 --fixed-dt 0.0166667 --screenshot " +
                                     shot.string() + " --profile " + profile,
                                 "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
        ASSERT_EQ(r.status, 0) << c.args << "\n" << r.out;
        EXPECT_EQ(PngSize(shot), std::make_pair(c.w, c.h)) << c.args;
    }
}

TEST_F(BootTest, UnknownFlagAndHelp) {
    bl::test::ShellRun help = bl::test::RunBusline("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* flag : {"--headless", "--frames", "--seconds", "--fixed-dt", "--profile", "--scene",
                             "--screenshot", "--window", "--device", "--remote-config", "--analytics-url"})
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
    bl::test::ShellRun bad = bl::test::RunBusline("--no-such-flag");
    // Any failure status will do here; the usage test above pins the exact one for bad values.
    EXPECT_NE(bad.status, 0);
}

} // namespace
