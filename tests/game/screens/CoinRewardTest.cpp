/*
 * Plays the coin reward scene from its opening to the start of the next level, with the free
 * claim, the claim for a video and repeated presses. A test opens the scene, reaches the screen
 * through Instance(), presses a button and then steps frames, because the coins land in
 * instalments and the game state turns to Gaming only after the last one. The scripted ad is
 * shared static state, so its answer has to be set before the press that asks for a video.
 */
#include "game/screens/CoinReward.h"
#include "RewardsFixture.h"
#include "game/screens/CoinFly.h"
#include "game/screens/SuccScreen.h"
#include "game/screens/VideoButton.h"

namespace screens_test {
namespace {

class CoinRewardTest : public RewardsFixture {};

TEST_F(CoinRewardTest, FreeCoinsLandBeforeTheNextLevelStarts) {
    GGame::Game::User().SetLevelNum(4);
    StartGame();
    // A balance other than zero shows that the reward is added to it: 50 + 300 = 350.
    GGame::Game::User().Coins.SetValue(50);
    OpenScene("CoinReward");
    CoinReward* reward = CoinReward::Instance();
    ASSERT_TRUE(reward);
    EXPECT_FALSE(manager->gameObject()->ActiveSelf()) << "the screen manager steps aside";
    EXPECT_EQ(reward->LevelText->Content, "Level 4");
    EXPECT_EQ(reward->CoinText->Content, "+300");
    EXPECT_EQ(reward->VideoButton->NumText->Content, "+900");
    EXPECT_TRUE(reward->BtnNoThank->ActiveInHierarchy()) << "no video ready: the free button shows at once";

    Tap(reward->BtnNoThank.Get());
    // Begins with the balance before the first landing, then gets an entry for each change: 50,
    // 80, 110 and so on up to 350. Two landings in one frame would show as a single step of 60 and
    // fail below.
    std::vector<int> seen{Coins()};
    // The frame limit keeps a payout that never ends from hanging the test; the check after the
    // loop then reports it.
    for (int i = 0; i < 300 && game->GameState != GameState::Gaming; ++i) {
        Frame();
        if (Coins() != seen.back()) seen.push_back(Coins());
    }
    ASSERT_EQ(game->GameState, GameState::Gaming) << "the flight's end starts the next level";
    EXPECT_EQ(Coins(), 350);
    EXPECT_EQ(seen.size(), 11u) << "ten landings of 30 each";
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i] - seen[i - 1], 30);
    EXPECT_TRUE(manager->gameObject()->ActiveSelf());
    Frames(2);
    EXPECT_EQ(CoinReward::Instance(), nullptr) << "the scene is unloaded";
}

TEST_F(CoinRewardTest, SuccessScreenLeadsToTheCoinReward) {
    StartGame();
    game->GameState = GameState::Result;
    manager->ShowSuccScreen();
    Frames(2);
    ASSERT_TRUE(SuccScreen::Instance());
    Tap(Child(SuccScreen::Instance()->gameObject(), "Safe/Panel/BtnNext"));
    SuccScreen::Instance()->ClickCollect(); // a second press queues nothing more
    Frames(2);
    ASSERT_TRUE(CoinReward::Instance());
    // Main counts as one scene, so a second queued reward would make it three.
    EXPECT_EQ(bl::SceneManager::SceneCount(), 2) << "one reward scene over Main";
    EXPECT_EQ(game->GameState, GameState::Result) << "the next level waits for the coins";
}

TEST_F(CoinRewardTest, BaseAmountFollowsCollectedCoins) {
    EXPECT_EQ(CoinReward::BaseAmount(0), 300);
    // Ten collected coins add 30 to the base of 300. The video factor applies to the sum: 3 * 330
    // = 990, not 3 * 300 + 30 = 930.
    EXPECT_EQ(CoinReward::BaseAmount(10), 330);
    EXPECT_EQ(CoinReward::VideoFactor * CoinReward::BaseAmount(10), 990);
}

TEST_F(CoinRewardTest, VideoPaysTripleOnlyWhenRewarded) {
    MakeAds();
    ScriptedAd::Ready = true;
    ScriptedAd::Answer = ScriptedAd::Outcome::ClosedEarly;
    GGame::Game::User().SetLevelNum(2);
    StartGame();
    OpenScene("CoinReward");
    CoinReward* reward = CoinReward::Instance();
    ASSERT_TRUE(reward);
    EXPECT_TRUE(reward->VideoButton->IsEnable());
    EXPECT_FALSE(reward->BtnNoThank->ActiveInHierarchy()) << "a ready video holds the free button back";
    RunUntil(Now() + 2.1);
    EXPECT_TRUE(reward->BtnNoThank->ActiveInHierarchy()) << "shown after 2 s at the latest";

    Tap(reward->VideoButton->gameObject());
    // Gives a wrongly started payout time to land coins before the balance is checked. The screen
    // must also be usable again afterwards, since the same button is tapped a second time below.
    Frames(30);
    EXPECT_EQ(ScriptedAd::Shows, 1);
    EXPECT_EQ(Coins(), 0) << "a video closed early pays nothing";
    EXPECT_FALSE(reward->IsPaying());
    EXPECT_TRUE(reward->BtnNoThank->ActiveInHierarchy());
    EXPECT_TRUE(reward->VideoButton->gameObject()->ActiveInHierarchy());

    ScriptedAd::Answer = ScriptedAd::Outcome::Rewarded;
    Tap(reward->VideoButton->gameObject());
    for (int i = 0; i < 300 && game->GameState != GameState::Gaming; ++i)
        Frame();
    // 900 is three times 300. A total of 1200 would mean that the free amount had been paid as
    // well.
    EXPECT_EQ(Coins(), 900);
    EXPECT_EQ(Ads::Instance()->LastRewardVideoLevel, 2);
}

TEST_F(CoinRewardTest, TheVideoButtonAsksForOneVideoAtATime) {
    MakeAds();
    ScriptedAd::Ready = true;
    StartGame();
    OpenScene("CoinReward");
    CoinReward* reward = CoinReward::Instance();
    ASSERT_TRUE(reward);
    ASSERT_TRUE(reward->VideoButton->IsEnable());
    ExpectOneVideoRequestAtATime([&] { Tap(reward->VideoButton->gameObject()); });
    EXPECT_EQ(Coins(), 0);
    EXPECT_FALSE(reward->IsPaying());
}

TEST_F(CoinRewardTest, SecondPressDuringPayoutPaysNothingMore) {
    StartGame();
    OpenScene("CoinReward");
    CoinReward* reward = CoinReward::Instance();
    // The handlers are called directly with no frame in between, so the second and third calls
    // come while the first claim's coins are still to land. Paying the free amount twice would end
    // at 600.
    reward->OnClickNoThank();
    reward->OnClickNoThank();
    reward->OnClickGet();
    for (int i = 0; i < 300 && game->GameState != GameState::Gaming; ++i)
        Frame();
    EXPECT_EQ(Coins(), 300);
}

} // namespace
} // namespace screens_test
