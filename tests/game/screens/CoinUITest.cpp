/*
 * Checks the coin display: the width it gives a number, the grouping of digits and how it follows
 * the balance until it is destroyed. The display listens to the current user's Coins, so a new
 * value or language shows at once, while the effects of destroying it are checked after a frame.
 */
#include "game/screens/CoinUI.h"
#include "RewardsFixture.h"
#include "engine/i18n/Localization.h"

namespace screens_test {
namespace {

class CoinUITest : public RewardsFixture {};

TEST_F(CoinUITest, NumberWidthGrowsWithTheDigits) {
    // A group separator takes room like a digit: "1,000" is five wide.
    const std::vector<std::pair<int, float>> cases = {{0, 160}, {9, 160}, {10, 180}, {999, 200}, {1000, 240}};
    // The cases fit 140 plus 20 per character: one digit gives 160, three give 200, and the five
    // characters of "1,000" give 240. Without the separator it would be 220.
    for (auto [num, width] : cases)
        EXPECT_EQ(CoinUI::NumWidth(num), width) << num;

    bl::GameObject* go = Instantiate("UI/CoinUI");
    auto* wallet = go->GetComponent<CoinUI>();
    ASSERT_TRUE(wallet && wallet->CoinNum && wallet->Icon);
    wallet->SetNum(1000);
    auto* rt = dynamic_cast<bl::RectTransform*>(wallet->CoinNum->gameObject()->transform());
    EXPECT_EQ(wallet->CoinNum->Content, "1,000");
    EXPECT_EQ(rt->SizeDelta().x, 240);
    const float height = rt->SizeDelta().y;
    wallet->SetNum(9);
    EXPECT_EQ(rt->SizeDelta().x, 160);
    EXPECT_EQ(rt->SizeDelta().y, height) << "the height is kept";
}

TEST_F(CoinUITest, FollowsTheBalanceUntilDestroyed) {
    GGame::Game::User().Coins.SetValue(40);
    bl::GameObject* go = Instantiate("UI/CoinUI");
    auto* wallet = go->GetComponent<CoinUI>();
    Frame();
    EXPECT_EQ(wallet->CoinNum->Content, "40");
    GGame::Game::User().Coins.SetValue(1234);
    EXPECT_EQ(wallet->CoinNum->Content, "1,234");
    bl::Localization::SetLanguage("de");
    EXPECT_EQ(wallet->CoinNum->Content, "1.234") << "regrouped in the new language";
    bl::Localization::SetLanguage("en");
    // Counted while the display is subscribed and compared as a difference, so other listeners do
    // not matter.
    const size_t listeners = GGame::Game::User().Coins.onChanged.Count();
    bl::GameObject::Destroy(go);
    Frame();
    EXPECT_EQ(GGame::Game::User().Coins.onChanged.Count(), listeners - 1) << "unsubscribed";
    // A listener left behind would be called here on a destroyed display.
    GGame::Game::User().Coins.SetValue(5);
}

TEST_F(CoinUITest, ADisplayOutlivingTheProfileLeavesItAlone) {
    bl::GameObject* go = Instantiate("UI/CoinUI");
    Frame();
    // The display subscribed to the profile that is dropped here, so its teardown below must not
    // unsubscribe through a reference to the old one.
    GGame::Game::Reset(); // a new profile while the display is up
    bl::GameObject::Destroy(go);
    Frame();
    GGame::Game::User().Coins.SetValue(7);
    SUCCEED() << "no listener of the old profile is touched";
}

} // namespace
} // namespace screens_test
