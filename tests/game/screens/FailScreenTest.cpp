#include "game/screens/FailScreen.h"
#include "ScreensFixture.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "game/screens/VideoButton.h"
#include "services/toast/Toast.h"

namespace screens_test {
namespace {

using bl::GameObject;

// The failure screen over a game that has just lost. The screen sits outside
// Popup, so the restart it asks for does not remove it: what it does after the
// restart stays observable.
class FailScreenTest : public ScreensFixture {
protected:
    // CanRevive is written into a copy of the template's JSON, so the component has its value from
    // the start and the loaded template stays unchanged for other tests. The time is noted before
    // the first frame, and the tests measure the countdown from there.
    void Open(bool canRevive = true) {
        StartGame();
        game->GameState = GameState::Result;
        auto t = bl::Resources::Load<bl::Template>("UI/FailScreen");
        auto json = t->root;
        for (auto& c : json["components"])
            if (c["type"] == "FailScreen") c["CanRevive"] = canRevive;
        bl::Template copy{t->path, t->file, json};
        screen = bl::SceneFormat::Instantiate(copy, canvas->transform());
        ASSERT_TRUE(screen);
        fail = screen->GetComponent<FailScreen>();
        openedAt = Now();
        Frame(); // Start
    }
    // Restarts seen so far: each one enters Gaming; the test puts the game back.
    int TakeRestarts() {
        // The result is 0 or 1, since several restarts between two calls look like one. Tests
        // therefore call this after each step they want to tell apart.
        int n = game->GameState == GameState::Gaming ? 1 : 0;
        game->GameState = GameState::Result;
        return n;
    }
    std::string Digit() { return TextOf(screen, "Safe/Panel/Countdown/Digit"); }
    float Fill() { return Child(screen, "Safe/Panel/Countdown/Fill")->GetComponent<bl::Image>()->FillAmount; }
    bool NoThankShown() { return Shown(screen, "Safe/Panel/BtnNoThank"); }

    GameObject* screen = nullptr;
    FailScreen* fail = nullptr;
    double openedAt = 0;
};

TEST_F(FailScreenTest, CountsDownFiveSecondsThenRestarts) {
    Open();
    EXPECT_EQ(FailScreen::Instance(), fail);
    EXPECT_EQ(Digit(), "5");
    EXPECT_NEAR(Fill(), 1, 0.02f);
    EXPECT_FALSE(Shown(screen, "TouchMask"));
    EXPECT_TRUE(NoThankShown()) << "no video is ready, so no-thanks shows at once";

    // One digit and one fifth of the ring per second.
    const char* digits[] = {"4", "3", "2", "1"};
    // Looks 0.05 s before and after each whole second. For s = 2 the digit goes from "4" to "3",
    // and just before the change the fill is near 1 - 1.95 / 5 = 0.61.
    for (int s = 1; s <= 4; ++s) {
        RunUntil(openedAt + s - 0.05);
        EXPECT_EQ(Digit(), std::to_string(5 - s + 1)) << s << " s";
        EXPECT_NEAR(Fill(), 1 - (s - 0.05f) / 5, 0.02f) << s << " s";
        RunUntil(openedAt + s + 0.05);
        EXPECT_EQ(Digit(), digits[s - 1]) << s << " s";
    }
    RunUntil(openedAt + 4.95);
    EXPECT_EQ(TakeRestarts(), 0) << "not before 5 s";
    RunUntil(openedAt + 5.05);
    EXPECT_EQ(Digit(), "0");
    EXPECT_NEAR(Fill(), 0, 0.001f);
    EXPECT_EQ(TakeRestarts(), 1);
    EXPECT_FALSE(fail->IsCounting());
    EXPECT_EQ(game->Score(), 0);
    // TakeRestarts() has put the state back to Result, so a second restart in these extra seconds
    // would show up as Gaming again.
    RunUntil(openedAt + 8);
    EXPECT_EQ(TakeRestarts(), 0) << "once";
}

TEST_F(FailScreenTest, NoThanksAtThreeSecondsRestartsOnceAndTheCountdownStops) {
    Open();
    RunUntil(openedAt + 3);
    ASSERT_TRUE(NoThankShown());
    Tap(Child(screen, "Safe/Panel/BtnNoThank"));
    EXPECT_TRUE(fail->IsBroken());
    EXPECT_EQ(TakeRestarts(), 1) << "the pacing allows no interstitial, so at once";
    const std::string frozen = Digit();
    // Two seconds of the countdown were left at the press, so 7 s lies well past the moment it
    // would have ended.
    RunUntil(openedAt + 7);
    EXPECT_EQ(TakeRestarts(), 0) << "the countdown's end does nothing";
    EXPECT_EQ(Digit(), frozen);
    Tap(Child(screen, "Safe/Panel/BtnNoThank"));
    EXPECT_EQ(TakeRestarts(), 0) << "a second press is ignored";
}

// No network can show a video (no ads here at all): the level is not restarted
// under the player. The screen says so, keeps its countdown stopped and waits for
// a button; "No thanks" then restarts once.
TEST_F(FailScreenTest, VideoPressStopsTheCountdownAndAVideoThatCannotBeHadKeepsTheScreen) {
    Open();
    RunUntil(openedAt + 1.5);
    // The button is not interactable without a ready video; press it from code.
    fail->OnClickVideoRevive();
    EXPECT_FALSE(fail->IsCounting());
    const std::string frozen = Digit();
    Frames(3);
    EXPECT_EQ(TakeRestarts(), 0);
    EXPECT_FALSE(fail->IsWaitingForVideo());
    EXPECT_TRUE(bl::svc::Toast::IsShowing());
    EXPECT_EQ(bl::svc::Toast::CurrentText(), "No video available right now.") << "the screen's own caption";
    EXPECT_TRUE(NoThankShown());
    RunUntil(openedAt + 7);
    EXPECT_EQ(TakeRestarts(), 0) << "the stopped countdown restarts nothing";
    EXPECT_EQ(Digit(), frozen);
    EXPECT_EQ(FailScreen::Instance(), fail) << "the screen stays";
    Tap(Child(screen, "Safe/Panel/BtnNoThank"));
    EXPECT_EQ(TakeRestarts(), 1);
    fail->OnClickVideoRevive();
    fail->OnClickNoThanks();
    Frames(3);
    EXPECT_EQ(TakeRestarts(), 0) << "one answer per screen";
}

// A tap on the greyed REVIVE (no video ready) does not act: it says why, stops the
// countdown so the level is not restarted while the player waits, and offers
// "No thanks"; the tap asks for no video.
TEST_F(FailScreenTest, ATapOnTheGreyedReviveSaysWhyAndKeepsTheScreen) {
    Open();
    ASSERT_FALSE(fail->VideoButton->IsEnable());
    Tap(Child(screen, "Safe/Panel/BtnRevive"));
    EXPECT_TRUE(bl::svc::Toast::IsShowing());
    EXPECT_EQ(bl::svc::Toast::CurrentText(), "No video ready yet. Try again in a moment.");
    EXPECT_FALSE(fail->IsWaitingForVideo()) << "no video is asked for";
    EXPECT_FALSE(fail->IsCounting());
    EXPECT_TRUE(NoThankShown());
    RunUntil(openedAt + 7);
    EXPECT_EQ(TakeRestarts(), 0);
    EXPECT_EQ(FailScreen::Instance(), fail);
    Tap(Child(screen, "Safe/Panel/BtnNoThank"));
    EXPECT_EQ(TakeRestarts(), 1);
}

TEST_F(FailScreenTest, WithoutReviveOnlyTheButtonsAct) {
    Open(false);
    EXPECT_FALSE(Shown(screen, "TouchMask"));
    // A running countdown would have restarted the game by now; the digit stays at its first value
    // because none was started.
    RunUntil(openedAt + 6);
    EXPECT_FALSE(fail->IsCounting());
    EXPECT_EQ(Digit(), "5");
    EXPECT_EQ(TakeRestarts(), 0);
    fail->OnClickNoThanks();
    EXPECT_EQ(TakeRestarts(), 1);
}

TEST_F(FailScreenTest, VideoAnswersRestartOrRevive) {
    StartGame();
    struct Case {
        bool succeeded, rewarded, revived;
    };
    // All four combinations are tried: only a video that both succeeded and was rewarded revives.
    for (const Case c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, false},
                         Case{true, true, true}}) {
        SCOPED_TRACE(::testing::Message() << c.succeeded << c.rewarded);
        game->GameState = GameState::Result;
        // Lowered to 1 each round, so the 3 found afterwards shows that the hearts are refilled on
        // a restart as well as on a revive.
        game->SetHeart(1);
        // The handler is static and no screen is open in this test, so it has to work from its
        // arguments and the game alone.
        FailScreen::OnReviveVideo(game->CurrentLevel(), c.succeeded, c.rewarded);
        EXPECT_EQ(game->Heart(), 3);
        EXPECT_EQ(game->GameState, c.revived ? GameState::Result : GameState::Gaming)
            << "a revive leaves the state to the controller; anything else restarts";
    }
    for (bool shown : {false, true}) {
        game->GameState = GameState::Result;
        FailScreen::OnRestartInterstitial(game->CurrentLevel(), shown);
        EXPECT_EQ(game->GameState, GameState::Gaming) << "restarts whether the interstitial showed or not";
    }
}

TEST_F(FailScreenTest, ScreenRemovedDuringTheCountdownCallsNothingBack) {
    Open();
    RunUntil(openedAt + 2);
    GameObject::Destroy(screen);
    Frame();
    EXPECT_EQ(FailScreen::Instance(), nullptr);
    // Runs past the five-second mark, where a countdown that survived its screen would have asked
    // for a restart.
    RunUntil(openedAt + 7);
    EXPECT_EQ(TakeRestarts(), 0);
}

} // namespace
} // namespace screens_test
