// The application going to the background while an attempt runs opens the pause
// screen; coming back leaves it up, sounds held, until the player taps it.
// Elsewhere (the hall, the result screens) sounds are held only while away, and
// in headless runs nothing is paused.
#include "ScreensFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/ApplicationPause.h"
#include "game/screens/PausedScreen.h"
#include "game/screens/RewardsComponents.h"

namespace screens_test {
namespace {

// Switches pausing on focus loss on for each test. That switch, the application's pause state and
// the audio pause are all static and outlive a test, so TearDown puts each of them back; otherwise
// one test's pause would reach the next.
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
        // A test may end with the pause screen still up, as the last one here does, and its held
        // sounds must not carry over.
        bl::AudioSystem::SetPaused(false);
    }
    static bool PauseShown() { return PausedScreen::Instance() != nullptr; }

    // A one-shot of `seconds` on the headless backend, which times it against the
    // engine's unscaled clock: it runs out during frames unless sounds are held.
    bl::VoiceHandle PlayShot(double seconds = 0.1) {
        bl::WavData d;
        d.SampleRate = 8000;
        d.Channels = 1;
        // Mono sound at 8000 samples per second: the default 0.1 s makes 800 samples. The samples
        // share one constant value, because the tests care about how long the shot lasts and not
        // how it sounds.
        d.Samples.assign(static_cast<std::size_t>(seconds * d.SampleRate), 1000);
        m_clip = bl::AudioClip::Create("shot", std::move(d));
        return bl::AudioSystem::Backend().Play(*m_clip, false, 1);
    }
    static bool Playing(bl::VoiceHandle v) { return bl::AudioSystem::Backend().IsPlaying(v); }

private:
    // Play() is given the clip by reference, so the fixture holds it while the voice is in use.
    // Another PlayShot() replaces it, which is why the tests start one shot at a time.
    std::shared_ptr<bl::AudioClip> m_clip;
};

TEST_F(FocusPauseTest, LeavingMidAttemptPausesUntilThePlayerTapsResume) {
    StartGame();
    ASSERT_EQ(game->GameState, GameState::Gaming);
    // The same steps run for both ways of leaving, on one game. Each round therefore has to end
    // resumed, with the pause screen closed and time running, or the next round would start from a
    // paused game.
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
        // Read before leaving and compared exactly while the pause screen is up, so even a single
        // frame of game time during the 20 frames would be noticed.
        const double before = Now();
        const bl::VoiceHandle shot = PlayShot();
        ASSERT_TRUE(Playing(shot));
        l.go();
        EXPECT_TRUE(bl::ApplicationPause::IsPaused()) << "the analytics timers hear the pause";
        EXPECT_TRUE(PauseShown());
        EXPECT_FLOAT_EQ(bl::Time::TimeScale(), 0);
        EXPECT_TRUE(bl::AudioSystem::IsPaused());
        Frames(10);
        l.back();
        Frames(10);
        EXPECT_FALSE(bl::ApplicationPause::IsPaused());
        EXPECT_TRUE(PauseShown()) << "coming back does not resume";
        EXPECT_EQ(popup->ChildCount(), 1);
        EXPECT_FLOAT_EQ(bl::Time::TimeScale(), 0);
        EXPECT_DOUBLE_EQ(Now(), before) << "no game time passed while away";
        EXPECT_TRUE(bl::AudioSystem::IsPaused()) << "nor do the sounds go on";
        EXPECT_TRUE(Playing(shot)) << "20 frames outlast the shot unless it is held";

        // Leaving again while paused opens no second screen.
        l.go();
        l.back();
        EXPECT_EQ(popup->ChildCount(), 1);

        // The tap resumes the game, and the frame after it lets game time move on past the value
        // noted before leaving.
        TapAt({W / 2.f, H / 2.f});
        Frame();
        EXPECT_FALSE(PauseShown());
        EXPECT_FLOAT_EQ(bl::Time::TimeScale(), 1);
        EXPECT_GT(Now(), before);
        EXPECT_FALSE(bl::AudioSystem::IsPaused());
        Frames(10);
        EXPECT_FALSE(Playing(shot)) << "the shot plays out after resume";
    }
}

TEST_F(FocusPauseTest, ThePauseButtonHoldsSoundsUntilResumeAlsoInHeadlessRuns) {
    StartGame();
    // The pause button must work the same whether or not focus loss pauses the game, so both
    // settings are tried. Leaving the switch at false after the loop is harmless to later tests,
    // because SetUp() turns it on again.
    for (bool pauseOnFocusLoss : {true, false}) {
        SCOPED_TRACE(pauseOnFocusLoss ? "window" : "headless");
        UIManager::PauseOnFocusLoss = pauseOnFocusLoss;
        const bl::VoiceHandle shot = PlayShot();
        manager->ShowPausedScreen(); // what the HUD's pause button calls
        Frames(20);
        EXPECT_TRUE(bl::AudioSystem::IsPaused());
        EXPECT_TRUE(Playing(shot));
        TapAt({W / 2.f, H / 2.f});
        Frame();
        EXPECT_FALSE(PauseShown());
        EXPECT_FALSE(bl::AudioSystem::IsPaused());
        Frames(10);
        EXPECT_FALSE(Playing(shot));
    }
}

// Two things hold the sounds here: the pause screen and the absence of the application. Closing
// the screen ends only the first, so the sounds have to wait until focus returns.
TEST_F(FocusPauseTest, APauseScreenClosedWhileAwayLeavesSoundsHeldUntilFocusReturns) {
    StartGame();
    bl::ApplicationPause::SetFocused(false);
    ASSERT_TRUE(PauseShown());
    manager->ShowGameUI(); // a new level clears the popups
    Frame();
    EXPECT_FALSE(PauseShown());
    EXPECT_TRUE(bl::AudioSystem::IsPaused()) << "the application is still away";
    bl::ApplicationPause::SetFocused(true);
    EXPECT_FALSE(bl::AudioSystem::IsPaused());
}

TEST_F(FocusPauseTest, ClosingTheSettingsScreenAboveThePauseScreenDoesNotResume) {
    // A static local is initialised once per process, so the components are registered once even
    // if this test is repeated.
    static const bool registered = [] {
        RegisterRewardsComponents(bl::ComponentRegistry::Get()); // the settings screen's components
        return true;
    }();
    (void)registered;
    StartGame();
    // The settings screen is opened first and goes under top, while the pause screen opens later.
    // Both affect the time scale, and the one opened first is closed first.
    bl::GameObject* settings = Instantiate("UI/SettingScreen", top);
    ASSERT_TRUE(settings);
    Frame();
    bl::ApplicationPause::SetFocused(false);
    bl::ApplicationPause::SetFocused(true);
    // Noted while the pause screen holds time still. Closing the settings screen may let one frame
    // of game time through before the pause screen stops it again, hence the tolerance of one Dt
    // below.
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
    // Each row breaks one condition for the pause screen and keeps the others: an attempt must be
    // running, pausing on focus loss must be on, and the manager must be active.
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
        // With the manager's object inactive no pause screen may open, yet the sounds must still
        // be held and released. It is switched on again at the end of the round for the rows that
        // follow.
        manager->gameObject()->SetActive(c.managerActive);
        const bl::VoiceHandle shot = PlayShot();
        bl::ApplicationPause::SetFocused(false);
        Frames(20);
        EXPECT_FALSE(PauseShown());
        EXPECT_FLOAT_EQ(bl::Time::TimeScale(), 1);
        EXPECT_EQ(bl::AudioSystem::IsPaused(), c.pauseOnFocusLoss) << "sounds are held only while away";
        // With the switch on, the 0.1 s shot is held and still counts as playing after 20 frames;
        // in the headless row it has run out by then.
        EXPECT_EQ(Playing(shot), c.pauseOnFocusLoss);
        bl::ApplicationPause::SetFocused(true);
        EXPECT_FALSE(bl::AudioSystem::IsPaused()) << "and go on when the application is back";
        manager->gameObject()->SetActive(true);
    }
    // The same manager still pauses once an attempt runs again.
    game->GameState = GameState::Gaming;
    // The last row left the switch off, so it has to be turned on again before minimising can open
    // the pause screen.
    UIManager::PauseOnFocusLoss = true;
    bl::ApplicationPause::SetMinimized(true);
    EXPECT_TRUE(PauseShown());
}

} // namespace
} // namespace screens_test
