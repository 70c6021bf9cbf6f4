// A damaged user settings file never takes the built-in values with it.
#include "services/settings/Settings.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

using bl::svc::Settings;
namespace fs = std::filesystem;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart, and remove_all clears
        // what an earlier run with the same id left behind.
        m_dir = fs::temp_directory_path() / ("busline-settings-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "assets" / "settings");
        fs::create_directories(m_dir / "user");
        std::ofstream(m_dir / "assets" / "settings" / "svc.json") << R"({"id": "built-in", "limits": {"n": 5}})";
        bl::Paths::SetAssetRoot(m_dir / "assets");
    }
    void TearDown() override {
        // The user directory and asset root are static and outlive the fixture, so they are reset
        // before the files they point to are deleted.
        Settings::SetUserDir({});
        bl::Paths::SetAssetRoot({});
        fs::remove_all(m_dir);
    }
    // Replaces the user file and sets the user directory again, which makes Settings take up the
    // new text. The file has to be written first. Tests finish with the returned reference before
    // they call this again.
    const Settings& WithUserFile(const std::string& text) {
        std::ofstream(m_dir / "user" / "svc.json") << text;
        Settings::SetUserDir(m_dir / "user");
        return Settings::Group("svc");
    }
    fs::path m_dir;
};

TEST_F(SettingsTest, AUserFileNestedTooDeepIsRefusedWithALogLine) {
    std::string deep = R"({"id": "user", "limits": )";
    // The braces balance, so the text is valid JSON and only its depth can cause the refusal. The
    // shallow "id" is dropped with the rest: a file is refused whole.
    for (int i = 0; i < 100000; ++i) deep += R"({"a": )";
    deep += "1";
    for (int i = 0; i < 100000; ++i) deep += "}";
    deep += "}";
    bl::LogCapture log;
    const Settings& s = WithUserFile(deep);
    EXPECT_EQ(s.String("id"), "built-in");
    EXPECT_EQ(s.Number("limits.n"), 5);
    EXPECT_TRUE(log.Contains("nests deeper than")) << "the refusal is logged with the file";

    // Within the limit the user file applies as usual.
    EXPECT_EQ(WithUserFile(R"({"id": "user", "limits": {"n": 7}})").String("id"), "user");
}

TEST_F(SettingsTest, NumbersOutsideTheirRangeGiveTheFallback) {
    const Settings& s = WithUserFile(R"({"limits": {"n": 1e300}})");
    bl::LogCapture log;
    // 1e300 lies outside 0 to 100, so the result is the caller's fallback 3, neither the nearest
    // bound 100 nor the built-in 5. The 42 below is in range and comes back unchanged.
    EXPECT_EQ(s.NumberIn("limits.n", 3, 0, 100), 3);
    EXPECT_TRUE(log.Contains("limits.n"));
    EXPECT_EQ(WithUserFile(R"({"limits": {"n": 42}})").NumberIn("limits.n", 3, 0, 100), 42);
}

} // namespace
