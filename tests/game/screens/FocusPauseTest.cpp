// The application going to the background while an attempt runs opens the pause
// screen; coming back leaves it up until the player taps it. Elsewhere (the hall,
// the result screens) and in headless runs nothing is paused.
#include "ScreensFixture.h"
#include "engine/platform/ApplicationPause.h"
#include "game/screens/PausedScreen.h"
#include "game/screens/RewardsComponents.h"

namespace screens_test {
namespace {

class FocusPauseTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        bl::ApplicationPause::Reset();
        UIManager::PauseOnFocusLoss = true;
    }
    void TearDown() override {
        UIManager::PauseOnFocusLoss = false;
        bl::ApplicationPause::Reset();
        ScreensFixture::TearDown();
    }
    static bool PauseShown() { return PausedScreen::Instance() != nullptr; }
};

TEST_F(FocusPauseTest, LeavingMidAttemptPausesUntilThePlayerTapsResume) {
    StartGame();
    ASSERT_EQ(game->GameState, GameState::Gaming);
    struct Leave {
        const char* name;
        void (*go)();
        void (*back)();
    };
    const Leave leaves[] = {
        {"focus lost", [] { bl::ApplicationPause::SetFocused(false); },
         [] { bl::ApplicationPause::SetFocused(true); }},
        {"minimised", [] { bl::ApplicationPause::SetMinimized(true); },
         [] { bl::ApplicationPause::SetMinimized(false); }},
    };
    for (const Leave& l : leaves) {
        SCOPED_TRACE(l.name);
        const double before = Now();
        l.go();
        EXPECT_TRUE(bl::ApplicationPause::IsPaused()) << "the analytics timers hear the pause";
        EXPECT_TRUE(PauseShown());
        EXPECT_FLOAT_EQ(bl::Time::TimeScale(), 0);
        Frames(10);
        l.back();
        Frames(10);
        EXPECT_FALSE(bl::ApplicationPause::IsPaused());
        EXPECT_TRUE(PauseShown()) << "coming back does not resume";
        EXPECT_EQ(popup->ChildCount(), 1);
        EXPECT_FLOAT_EQ(bl::Time::TimeScale(), 0);
        EXPECT_DOUBLE_EQ(Now(), before) << "no game time passed while away";

        // Leaving again while paused opens no second screen.
        l.go();
        l.back();
        EXPECT_EQ(popup->ChildCount(), 1);

        TapAt({W / 2.f, H / 2.f});
        Frame();
        EXPECT_FALSE(PauseShown());
        EXPECT_FLOAT_EQ(bl::Time::TimeScale(), 1);
        EXPECT_GT(Now(), before);
    }
}

TEST_F(FocusPauseTest, ClosingTheSettingsScreenAboveThePauseScreenDoesNotResume) {
    static const bool registered = [] {
        RegisterRewardsComponents(bl::ComponentRegistry::Get()); // the settings screen's components
        return true;
    }();
    (void)registered;
    StartGame();
    bl::GameObject* settings = Instantiate("UI/SettingScreen", top);
    ASSERT_TRUE(settings);
    Frame();
    bl::ApplicationPause::SetFocused(false);
    bl::ApplicationPause::SetFocused(true);
    const double pausedAt = Now();
    bl::GameObject::Destroy(settings); // gives time back as it goes
    Frames(5);
    EXPECT_TRUE(PauseShown());
    EXPECT_FLOAT_EQ(bl::Time::TimeScale(), 0);
    EXPECT_NEAR(Now(), pausedAt, Dt + 1e-6) << "at most the frame the settings screen closed in";
    TapAt({W / 2.f, H / 2.f});
    Frame();
    EXPECT_FALSE(PauseShown());
    EXPECT_FLOAT_EQ(bl::Time::TimeScale(), 1);
}

TEST_F(FocusPauseTest, NoPauseScreenOutsideAnAttemptNorInHeadlessRuns) {
    StartGame();
    struct Case {
        const char* name;
        GameState state;
        bool pauseOnFocusLoss;
        bool managerActive;
    };
    const Case cases[] = {
        {"hall", GameState::Hall, true, true},
        {"result", GameState::Result, true, true},
        {"reward scene up (manager switched off)", GameState::Gaming, true, false},
        {"headless", GameState::Gaming, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->GameState = c.state;
        UIManager::PauseOnFocusLoss = c.pauseOnFocusLoss;
        manager->gameObject()->SetActive(c.managerActive);
        bl::ApplicationPause::SetFocused(false);
        Frame();
        EXPECT_FALSE(PauseShown());
        EXPECT_FLOAT_EQ(bl::Time::TimeScale(), 1);
        bl::ApplicationPause::SetFocused(true);
        manager->gameObject()->SetActive(true);
    }
    // The same manager still pauses once an attempt runs again.
    game->GameState = GameState::Gaming;
    UIManager::PauseOnFocusLoss = true;
    bl::ApplicationPause::SetMinimized(true);
    EXPECT_TRUE(PauseShown());
}

} // namespace
} // namespace screens_test
