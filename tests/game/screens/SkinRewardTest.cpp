/*
 * Tests when a won level offers a locked bus, and the screen on which the player takes or declines
 * it. The first test calls OnLevelWon directly with no screen; the others open the screen, through
 * Open or the manager's popup route, and answer it by declining or with a scripted video.
 * RewardCarSkin and CarSkin hold zero-based list indices, while the SkinId values in the test
 * table start at 1.
 */
#include "game/screens/SkinReward.h"
#include "RewardsFixture.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/VehicleController.h"
#include "game/core/GameConfigs.h"
#include "game/core/SkinManager.h"
#include "game/screens/VideoButton.h"

namespace screens_test {
namespace {

// Builds the skin list as JSON text. The comma goes in front of each row but the first, so n = 0
// gives a valid empty array. Ids start at 1, so the row at index 2 is Bus_03 with SkinId 3.
std::string Table(int n) {
    std::string t = "[";
    for (int i = 1; i <= n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Bus_%02d", i);
        t += std::string(i > 1 ? "," : "") + R"({"SkinId": )" + std::to_string(i) + R"(, "Prefab": ")" +
             name + R"(", "Icon": ")" + name + R"("})";
    }
    return t + "]";
}

class SkinRewardTest : public RewardsFixture {
protected:
    void SetUp() override {
        RewardsFixture::SetUp();
        GGame::Game::SkinManager().InitFromText(Table(6), "skins.json", false);
    }
    // The game is started only once, so a test may call this repeatedly. The reward index is set
    // before the scene opens, because the screen takes its bus from it. The result can be null,
    // which callers assert first.
    SkinReward* Open(int rewardIndex) {
        if (!game) StartGame();
        game->VehicleConfig = bl::Resources::Load<VehicleConfig>("Config/VehicleConfig");
        // The highest index opened in these tests is 2, so three buses are needed.
        EXPECT_TRUE(game->VehicleConfig && game->VehicleConfig->PlayerBuses.size() >= 3);
        game->LevelData.RewardCarSkin = rewardIndex;
        OpenScene("SkinReward");
        return SkinReward::Instance();
    }
};

TEST_F(SkinRewardTest, OfferedAfterLevelsTwoFiveEightWhileTheRewardIsLocked) {
    User& user = GGame::Game::User();
    SkinManager& skins = GGame::Game::SkinManager();
    std::vector<int> offers;
    for (int level = 1; level <= 9; ++level)
        if (SkinReward::OnLevelWon(level, level % 6, user, skins, 6)) offers.push_back(level);
    // After the first offer, one comes every third win. Level 9 is one win past the last offer,
    // and the counter value of 2 checked below matches the two wins left until level 11.
    EXPECT_EQ(offers, (std::vector<int>{2, 5, 8}));
    EXPECT_EQ(user.LastSkinRewardLevel.Value(), 8);

    EXPECT_FALSE(SkinReward::OnLevelWon(4, 4, user, skins, 6)) << "a replay of an older level neither offers";
    EXPECT_EQ(user.SkinRewardToPlayed.Value(), 2) << "nor counts";

    // Due at 11, but that level's bus is owned: the offer waits for a locked one.
    for (int level = 10; level <= 11; ++level)
        EXPECT_FALSE(SkinReward::OnLevelWon(level, 0, user, skins, 6));
    user.CarSkin.SetValue(3);
    EXPECT_FALSE(SkinReward::OnLevelWon(12, 3, user, skins, 6)) << "the driven bus is not offered";
    EXPECT_FALSE(SkinReward::OnLevelWon(13, 9, user, skins, 6)) << "an index beyond the list is not offered";
    // Index 4 is locked, within the six entries and not the driven bus 3, so the offer due since
    // level 11 is finally made.
    EXPECT_TRUE(SkinReward::OnLevelWon(14, 4, user, skins, 6));
}

TEST_F(SkinRewardTest, ShowsTheRewardedBusAsAStillModel) {
    // Both indices are needed because the expected model scale differs: 1.2 for bus 1 and 1.0 for
    // bus 2.
    for (int index : {1, 2}) {
        SkinReward* reward = Open(index);
        ASSERT_TRUE(reward);
        EXPECT_EQ(reward->SkinId(), index);
        bl::GameObject* model = reward->Model();
        ASSERT_TRUE(model) << index;
        const float scale = index == 1 ? 1.2f : 1.0f;
        EXPECT_FLOAT_EQ(model->transform()->LocalScale().x, scale) << index;
        EXPECT_TRUE(model->GetComponentsInChildren<bl::Rigidbody>(true).empty()) << "no physics body";
        EXPECT_TRUE(model->GetComponentsInChildren<bl::VehicleController>(true).empty()) << "no simulation";
        EXPECT_EQ(model->layer, SkinReward::UiLayer);
        EXPECT_TRUE(reward->BtnNoThank->ActiveInHierarchy()) << "no video ready: decline shows at once";
        reward->OnClickNoThank();
        Frames(2);
        EXPECT_EQ(SkinReward::Instance(), nullptr);
    }
}

TEST_F(SkinRewardTest, DecliningKeepsTheBusAndAVideoTakesIt) {
    User& user = GGame::Game::User();
    SkinReward* reward = Open(2);
    ASSERT_TRUE(reward);
    Tap(reward->BtnNoThank.Get());
    EXPECT_EQ(user.CarSkin.Value(), 0);
    EXPECT_TRUE(manager->gameObject()->ActiveSelf());

    MakeAds();
    ScriptedAd::Ready = true;
    ScriptedAd::Answer = ScriptedAd::Outcome::ClosedEarly;
    reward = Open(2);
    ASSERT_TRUE(reward);
    EXPECT_FALSE(reward->BtnNoThank->ActiveInHierarchy()) << "a ready video holds the decline back";
    reward->OnClickGet();
    Frames(5);
    EXPECT_EQ(SkinReward::Instance(), reward) << "no reward: the screen stays";
    EXPECT_EQ(user.CarSkin.Value(), 0);

    ScriptedAd::Answer = ScriptedAd::Outcome::Rewarded;
    reward->OnClickGet();
    Frames(5);
    EXPECT_EQ(user.CarSkin.Value(), 2) << "stored at once";
    // The default of -1 tells a missing key apart from a stored index.
    EXPECT_EQ(bl::PersistentStore::Current().GetInt("CarSkin", -1), 2);
    const SkinManager& skins = GGame::Game::SkinManager();
    EXPECT_TRUE(skins.SkinList[2].IsUnlock);
    // CurrentSkinId holds an id, not an index: here 3 for the bus at index 2.
    EXPECT_EQ(skins.CurrentSkinId.Value(), skins.SkinList[2].SkinId) << "the shop shows the driven bus";
    EXPECT_EQ(SkinReward::Instance(), nullptr);
}

TEST_F(SkinRewardTest, TheVideoButtonAsksForOneVideoAtATime) {
    MakeAds();
    SkinReward* reward = Open(2);
    ASSERT_TRUE(reward);
    ExpectOneVideoRequestAtATime([&] { reward->OnClickGet(); });
    EXPECT_EQ(SkinReward::Instance(), reward) << "no reward: the screen stays";
    EXPECT_EQ(GGame::Game::User().CarSkin.Value(), 0);
}

TEST_F(SkinRewardTest, PopupRouteClosesItself) {
    StartGame();
    game->VehicleConfig = bl::Resources::Load<VehicleConfig>("Config/VehicleConfig");
    game->LevelData.RewardCarSkin = 1;
    bl::GameObject* popupReward = manager->ShowSkinReward();
    ASSERT_TRUE(popupReward);
    Frames(2);
    ASSERT_TRUE(SkinReward::Instance());
    EXPECT_TRUE(SkinReward::Instance()->Model());
    SkinReward::Instance()->OnClickNoThank();
    Frames(2);
    // The popup parent must end up empty, so declining has to remove the object itself and not
    // just hide it.
    EXPECT_EQ(popup->ChildCount(), 0);
}

} // namespace
} // namespace screens_test
