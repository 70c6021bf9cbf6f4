/*
 * Checks that the game's own events reach the bus only through explicit registration, and that the
 * rating event opens a store page built from the settings. Each test gets an empty user settings
 * folder. To change a setting, a test writes app.json there, calls ReloadAll and runs the event,
 * then reads the result back as the last opened address.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "game/core/GameEvents.h"
#include "game/framework/EventManager.h"
#include "services/settings/Settings.h"

namespace fs = std::filesystem;

namespace {

class GameEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("BUSLINE_NO_OPEN_URL", "1", 1);
        // mkdtemp replaces the six X in place, so it needs a writable buffer, and afterwards the
        // same string holds the real folder name.
        std::string tmpl = (fs::temp_directory_path() / "busline-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        userDir = tmpl;
        bl::svc::Settings::SetUserDir(userDir);
        bl::svc::Settings::ReloadAll();
    }
    void TearDown() override {
        // The settings let go of the folder and reload before it is deleted, so no value from this
        // test reaches the next.
        bl::svc::Settings::SetUserDir({});
        bl::svc::Settings::ReloadAll();
        fs::remove_all(userDir);
    }
    fs::path userDir;
};

TEST_F(GameEventsTest, GameEventsAreNotDiscoveredByTheBus) {
    EventManager bus;
    for (const char* name : {"StartGameSolo", "StartGameVersus", "GotoShop", "Rate", "ShowRank"})
        EXPECT_FALSE(bus.allEvents.contains(name)) << name;
    std::vector<std::string> declared;
    for (auto& d : GameEventModule().Declarations())
        declared.push_back(d.Type);
    // Comparing whole vectors fixes the order of the declarations as well as their names.
    EXPECT_EQ(declared,
              (std::vector<std::string>{"StartGameSolo", "StartGameVersus", "GotoShop", "Rate", "ShowRank"}));
}

TEST_F(GameEventsTest, RateOpensTheConfiguredStorePage) {
    EventManager bus;
    for (auto& d : GameEventModule().Declarations())
        bus.RegisterEvent(d.Type, d.Create());
    bus.Send("Rate");
    EXPECT_EQ(bl::Device::LastOpenedURL(), "https://play.google.com/store/apps/details?id=com.busline.game");

    // The package id is a query value: anything else in it is encoded, not spliced.
    std::ofstream(userDir / "app.json") << R"({"package_id": "com.x&y=1 #z"})";
    bl::svc::Settings::ReloadAll();
    // Unencoded, the & would begin a second parameter and the # would cut the address short. They
    // become %26 and %23, = becomes %3D and the space %20.
    bus.Send("Rate");
    EXPECT_EQ(bl::Device::LastOpenedURL(),
              "https://play.google.com/store/apps/details?id=com.x%26y%3D1%20%23z");
}

TEST_F(GameEventsTest, MissingStorePageSettingOpensNothing) {
    std::ofstream(userDir / "app.json") << R"({"store_page_url": ""})";
    bl::svc::Settings::ReloadAll();
    bl::LogCapture log;
    // A marker address: if it is still the last one after the event has run, nothing was opened.
    bl::Device::OpenURL("https://before.example/");
    RateEvent().Run();
    EXPECT_EQ(bl::Device::LastOpenedURL(), "https://before.example/");
    EXPECT_TRUE(log.Contains("store_page_url"));
}

} // namespace
