// The client started from settings: keys, allowed dimension values and the local
// remote configuration values all come from analytics.json.
#include "services/analytics/GameAnalyticsClient.h"

#include <fstream>

#include "AnalyticsTestSupport.h"
#include "engine/core/Paths.h"
#include "services/settings/Settings.h"

using namespace bl::svc;

namespace {

// Starts the client from settings and checks which source each value came from. The fixture points
// the asset root at the built-in files and the user directory into the temporary profile, so a
// test overrides only the keys it writes. The last test skips the settings and reads a stored
// event back through a second queue.
class GameAnalyticsClientTest : public analytics_test::ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        bl::Paths::SetAssetRoot(bl::Paths::SourceAssetRoot());
        std::filesystem::create_directories(m_dir / "settings");
        Settings::SetUserDir(m_dir / "settings");
    }
    void TearDown() override {
        // The user directory is shared by the whole process, so it is reset before the temporary
        // one goes out of use.
        Settings::SetUserDir({});
        ProfileTest::TearDown();
    }
    void WriteUserSettings(const std::string& json) {
        std::ofstream(m_dir / "settings" / "analytics.json") << json;
    }
};

TEST_F(GameAnalyticsClientTest, StartsFromTheSettingsFile) {
    // Only remote_configs is overridden. The keys and the allowed dimension values still have to
    // come from the built-in file, which shows that the two are merged.
    WriteUserSettings(R"({"remote_configs":{"show_ad":"0","banner":"1"}})");
    GameAnalyticsClient client(Profile());
    ASSERT_TRUE(client.InitializeFromSettings());
    EXPECT_TRUE(client.IsRemoteConfigsReady());
    EXPECT_EQ(client.GetRemoteConfigsValueAsString("show_ad", "1"), "0");
    EXPECT_EQ(client.GetRemoteConfigsValueAsString("in_interval", "15"), "15");
    EXPECT_TRUE(client.SetCustomDimension01("level-a"));
    EXPECT_FALSE(client.SetCustomDimension01("level-z")) << "the built-in file lists the allowed values";
}

TEST_F(GameAnalyticsClientTest, EmptyKeysLeaveAnalyticsOff) {
    // Empty keys in the user file win over the built-in ones, so the client stays uninitialised
    // and refuses events.
    WriteUserSettings(R"({"game_key":"","secret_key":""})");
    GameAnalyticsClient client(Profile());
    EXPECT_FALSE(client.InitializeFromSettings());
    EXPECT_FALSE(client.IsInitialized());
    EXPECT_FALSE(client.AddDesignEvent("homepage:enter"));
}

TEST_F(GameAnalyticsClientTest, EventsCarryTheCustomDimension) {
    GameAnalyticsClient client(Profile());
    ASSERT_TRUE(client.Initialize("k", "s"));
    ASSERT_TRUE(client.SetCustomDimension01("level-b"));
    ASSERT_TRUE(client.AddDesignEvent("homepage:enter"));
    EventQueue q;
    ASSERT_TRUE(q.Open(Profile()));
    std::string body;
    // Keeps the last row's body; one event was added, so that is the design event.
    q.ForEach([&](const EventQueue::Row& r) { body = r.Body; });
    auto json = nlohmann::json::parse(body);
    EXPECT_EQ(json["custom_01"], "level-b");
    EXPECT_EQ(json["category"], "design");
    EXPECT_EQ(json["user_id"], client.UserId());
}

} // namespace
