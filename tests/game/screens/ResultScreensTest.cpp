/*
 * Checks the success screen, the progress and score blocks, and the pause screen. The two screens
 * are opened through the screen manager and are gone once the player moves on: the success screen
 * when the game enters Gaming, the pause screen after a tap. The two blocks are built by hand from
 * plain objects, with their fields assigned in the test, and are then refreshed from values set on
 * the game controller.
 */
#include "ScreensFixture.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "game/framework/RandomTools.h"
#include "game/screens/PausedScreen.h"
#include "game/screens/ProgressUI.h"
#include "game/screens/ResultScoreUI.h"
#include "game/screens/SuccScreen.h"

namespace screens_test {
namespace {

using bl::GameObject;

class ResultScreensTest : public ScreensFixture {};

TEST_F(ResultScreensTest, SuccessScreenNamesTheLevelAndNextMovesOn) {
    GGame::Game::User().SetLevelNum(12);
    StartGame();
    game->GameState = GameState::Result;
    manager->ShowSuccScreen();
    SuccScreen* succ = SuccScreen::Instance();
    ASSERT_TRUE(succ);
    GGame::Game::User().SetLevelNum(13); // the success routine raises it after opening the screen
    Frames(20);
    // The screen keeps the level it was opened for, although the profile already says 13.
    EXPECT_EQ(succ->LevelText->Content, "LEVEL 12");
    ASSERT_TRUE(succ->Emoji && succ->Emoji->Sprite);
    // The picture is drawn at random, so the test can only ask that it is one of the list.
    EXPECT_NE(std::find(succ->EmojiSprites.begin(), succ->EmojiSprites.end(), succ->Emoji->Sprite),
              succ->EmojiSprites.end());

    succ->ClickNextLevel(); // the NEXT button leads to the coin reward first (CoinRewardTest)
    Frame();
    EXPECT_EQ(game->GameState, GameState::Gaming);
    EXPECT_EQ(popup->ChildCount(), 0) << "entering Gaming emptied Popup";
    EXPECT_EQ(SuccScreen::Instance(), nullptr);
}

TEST_F(ResultScreensTest, CoinFlightEndHidesTheMaskAndMovesOn) {
    StartGame();
    game->GameState = GameState::Result;
    manager->ShowSuccScreen();
    SuccScreen* succ = SuccScreen::Instance();
    Frame();
    // Switched on by hand, because no coin flight has run that could have done it.
    succ->TouchMask->SetActive(true);
    succ->CoinFlyEnd();
    EXPECT_FALSE(succ->TouchMask->ActiveSelf());
    EXPECT_EQ(game->GameState, GameState::Gaming);
    // Set back to Result so that a second load would be visible as Gaming. No frame has run since
    // the flight ended, so the leaving screen can still be called.
    game->GameState = GameState::Result;
    succ->NextLevel();
    EXPECT_EQ(game->GameState, GameState::Result) << "a screen on its way out starts no second load";
}

TEST_F(ResultScreensTest, EmojiIsDrawnUniformlyFromTheList) {
    StartGame();
    // A fixed seed makes the 60 draws the same in every run. Three pictures give 20 draws each on
    // average, so asking for more than 8 leaves room for chance but still catches one that is
    // hardly ever drawn.
    RandomTools::Reseed(7);
    std::map<const bl::Texture*, int> seen;
    for (int i = 0; i < 60; ++i) {
        manager->ShowSuccScreen();
        Frame();
        SuccScreen* succ = SuccScreen::Instance();
        ++seen[succ->Emoji->Sprite.get()];
        // Leaves the success screen, so that the next round opens it anew and draws another
        // picture.
        manager->ShowResultUI();
        Frame();
    }
    EXPECT_EQ(seen.size(), 3u);
    for (auto& [sprite, n] : seen)
        EXPECT_GT(n, 8) << "each picture comes up";
}

TEST_F(ResultScreensTest, ProgressBlockTexts) {
    StartGame();
    GameObject* go = GameObject::Create("Progress", canvas->transform());
    auto* p = go->AddComponent<ProgressUI>();
    auto text = [&](const char* name) {
        return GameObject::Create(name, go->transform())->AddComponent<bl::Text>();
    };
    p->CurrLevelNum1 = text("C1");
    p->CurrLevelNum2 = text("C2");
    p->NextLevelNum1 = text("N1");
    p->NextLevelNum2 = text("N2");
    p->CleardText = text("Cleared");
    p->CompletedText = text("Completed");
    p->ProgressBar = GameObject::Create("Bar", go->transform())->AddComponent<bl::Image>();
    // Progress 0 to 1 is mapped onto this part of the bar: 0.456 gives 0.2 + 0.6 * 0.456 = 0.4736.
    p->ProgressBarRange = {0.2f, 0.8f};

    game->SetCurrentLevel(12);
    game->SetProgress(0.456f);
    p->RefreshResultUI(false);
    EXPECT_EQ(p->CompletedText->Content, "45% completed");
    EXPECT_TRUE(p->CompletedText->gameObject()->ActiveSelf());
    EXPECT_FALSE(p->CleardText->gameObject()->ActiveSelf());
    for (auto* t : {p->CurrLevelNum1.Get(), p->CurrLevelNum2.Get()})
        EXPECT_EQ(t->Content, "12");
    for (auto* t : {p->NextLevelNum1.Get(), p->NextLevelNum2.Get()})
        EXPECT_EQ(t->Content, "13");
    EXPECT_NEAR(p->ProgressBar->FillAmount, 0.2f + 0.6f * 0.456f, 1e-5f);

    // The percentage is cut off, not rounded: 99.9 shows as 99, just as 45.6 showed as 45, so an
    // unfinished level does not read 100%.
    game->SetProgress(0.999f);
    p->RefreshResultUI(false);
    EXPECT_EQ(p->CompletedText->Content, "99% completed");

    p->RefreshResultUI(true);
    EXPECT_EQ(p->CleardText->Content, "Level 12 cleared!");
    EXPECT_TRUE(p->CleardText->gameObject()->ActiveSelf());
    EXPECT_FALSE(p->CompletedText->gameObject()->ActiveSelf());

    struct Case {
        float p, fill;
    };
    // Progress outside 0 to 1 is limited to the ends of the range: -1 fills like 0 and 3 fills
    // like 1. In between, 0.5 gives 0.2 + 0.6 * 0.5 = 0.5.
    for (const Case c : {Case{-1, 0.2f}, Case{0, 0.2f}, Case{0.5f, 0.5f}, Case{1, 0.8f}, Case{3, 0.8f}}) {
        p->SetProgresss(c.p);
        EXPECT_NEAR(p->ProgressBar->FillAmount, c.fill, 1e-5f) << c.p;
    }
}

TEST_F(ResultScreensTest, ScoreBlockShowsBestScoreOrTheRecordBadge) {
    StartGame();
    GameObject* go = GameObject::Create("Score", canvas->transform());
    auto* s = go->AddComponent<ResultScoreUI>();
    s->ScoreText = GameObject::Create("Score", go->transform())->AddComponent<bl::Text>();
    s->BestScoreText = GameObject::Create("Best", go->transform())->AddComponent<bl::Text>();
    s->NewRecord = GameObject::Create("Record", go->transform());
    GGame::Game::User().BestScore.SetValue(40);

    game->SetScore(25);
    game->IsNewRecord = false;
    s->Refresh();
    EXPECT_EQ(s->ScoreText->Content, "25");
    EXPECT_EQ(s->BestScoreText->Content, "Best score: 40");
    EXPECT_TRUE(s->BestScoreText->gameObject()->ActiveSelf());
    EXPECT_FALSE(s->NewRecord->ActiveSelf());

    // Score and best score stay at 25 and 40, so the badge follows the controller's flag and not a
    // comparison of the two numbers. The badge and the best score are never shown together.
    game->IsNewRecord = true;
    s->Refresh();
    EXPECT_FALSE(s->BestScoreText->gameObject()->ActiveSelf());
    EXPECT_TRUE(s->NewRecord->ActiveSelf());
}

TEST_F(ResultScreensTest, PauseStopsGameTimeAndATapResumesAtNormalSpeed) {
    StartGame();
    // Half speed before the pause makes the two possible results of resuming differ: the scale
    // must come back as 1, not as the earlier 0.5.
    bl::Time::SetTimeScale(0.5f);
    manager->ShowPausedScreen();
    ASSERT_TRUE(PausedScreen::Instance());
    EXPECT_FLOAT_EQ(bl::Time::TimeScale(), 0);
    // Frames go on running below while the time scale is 0, so the screen can still react to the
    // tap that closes it.
    const double frozen = Now();
    Frames(30);
    EXPECT_DOUBLE_EQ(Now(), frozen) << "game time stands still";
    EXPECT_TRUE(PausedScreen::Instance()) << "still open";

    TapAt({100, 600}); // anywhere
    Frame();
    EXPECT_EQ(PausedScreen::Instance(), nullptr);
    EXPECT_EQ(popup->ChildCount(), 0);
    EXPECT_FLOAT_EQ(bl::Time::TimeScale(), 1);
    Frame();
    EXPECT_GT(Now(), frozen);
}

} // namespace
} // namespace screens_test
