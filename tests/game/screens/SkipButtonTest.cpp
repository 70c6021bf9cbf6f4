/*
 * Tests when the skip button appears during a level, how a press hides it, and that a rewarded
 * video wins the level. Each test sets up scripted ads and the level number before starting the
 * game, then creates the button and lets time run, since it is shown by later updates and not on
 * creation. Waits are measured from Now().
 */
#include "game/screens/SkipButton.h"
#include "RewardsFixture.h"

namespace screens_test {
namespace {

class SkipButtonTest : public RewardsFixture {
protected:
    // The button is a child of the object carrying the component, so hiding it leaves the
    // component's own object active to show it again. Hide runs last, once Button and EnableSkip
    // are set.
    SkipButton* Make(bool enable = true) {
        bl::GameObject* hud = bl::GameObject::Create("Hud", canvas->transform());
        auto* skip = hud->AddComponent<SkipButton>();
        skip->Button = bl::GameObject::Create("BtnSkip", hud->transform());
        skip->EnableSkip = enable;
        skip->Hide();
        return skip;
    }
    bool Shown(SkipButton* s) { return s->Button->ActiveSelf(); }
};

TEST_F(SkipButtonTest, ShowsFromLevelThreeWhileAVideoIsReady) {
    MakeAds();
    ScriptedAd::Ready = true;
    for (int level : {1, 2, 3}) {
        GGame::Game::User().SetLevelNum(level);
        // The first round has no game yet and starts one; later rounds switch level in the same
        // game.
        if (game)
            game->Play(level);
        else
            StartGame();
        SkipButton* skip = Make();
        RunUntil(Now() + 2.6);
        EXPECT_EQ(Shown(skip), level >= 3) << level;
        bl::GameObject::Destroy(skip->gameObject());
    }
    SkipButton* off = Make(false);
    off->Button->SetActive(true);
    RunUntil(Now() + 1);
    EXPECT_TRUE(Shown(off)) << "with the master switch off the button is never changed";
}

TEST_F(SkipButtonTest, APressWithoutRewardHidesItForTwoSecondsAndARewardWinsTheLevel) {
    MakeAds();
    ScriptedAd::Ready = true;
    ScriptedAd::Answer = ScriptedAd::Outcome::ClosedEarly;
    GGame::Game::User().SetLevelNum(5);
    StartGame();
    SkipButton* skip = Make();
    RunUntil(Now() + 3);
    ASSERT_TRUE(Shown(skip));
    skip->OnClickSkip();
    // The checks at 1.9 s and 2.6 s bracket the two-second pause, with some slack after it for the
    // button to return.
    const double pressed = Now();
    EXPECT_FALSE(Shown(skip));
    RunUntil(pressed + 1.9);
    EXPECT_FALSE(Shown(skip)) << "nothing for 2 s after the press";
    RunUntil(pressed + 2.6);
    EXPECT_TRUE(Shown(skip)) << "back once a video is ready";
    EXPECT_EQ(game->GameState, GameState::Gaming);

    ScriptedAd::Answer = ScriptedAd::Outcome::Rewarded;
    skip->OnClickSkip();
    Frames(5);
    EXPECT_TRUE(game->IsSkipping);
    EXPECT_EQ(game->GameState, GameState::Result) << "a completed video wins the level";
    EXPECT_EQ(Ads::Instance()->LastRewardVideoLevel, 5);
}

TEST_F(SkipButtonTest, StaysHiddenAndTakesNoSecondPressWhileItsVideoRuns) {
    MakeAds();
    ScriptedAd::Ready = true;
    GGame::Game::User().SetLevelNum(5);
    StartGame();
    SkipButton* skip = Make();
    RunUntil(Now() + 3);
    ASSERT_TRUE(Shown(skip));
    // The second callback waits 3 s, longer than the pause, so a button still hidden then is held
    // back by the running video.
    ExpectOneVideoRequestAtATime([&] { skip->OnClickSkip(); },
                                 [&] {
                                     RunUntil(Now() + 3); // past the pause after a press
                                     EXPECT_FALSE(Shown(skip)) << "hidden while its video runs";
                                 });
    RunUntil(Now() + 3);
    EXPECT_TRUE(Shown(skip)) << "back once its video has answered and another is ready";
    EXPECT_EQ(game->GameState, GameState::Gaming);
}

} // namespace
} // namespace screens_test
