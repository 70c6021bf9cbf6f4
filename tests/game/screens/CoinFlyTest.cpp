/*
 * Checks that a coin flight pays out exactly its amount, however it ends. An amount is split into
 * one share per coin, each landing adds its share to the user's balance, and an end event follows
 * the last landing. The tests listen to the balance and step frame by frame, noting when each
 * change arrives. Destroying the screen early must pay whatever has not landed yet, once and no
 * more.
 */
#include <numeric>

#include "RewardsFixture.h"
#include "engine/anim/Animator.h"
#include "game/screens/CoinFly.h"
#include "game/screens/CoinReward.h"

namespace screens_test {
namespace {

// Call RecordCredits before FlyCoin, so that the first landing is already being listened for; the
// amounts collect in m_credits.
class CoinFlyTest : public RewardsFixture {
protected:
    // The shipped reward scene's flight, started directly with `amount`; the scene's
    // own payout is not used.
    // The game controller is kept across calls: a second one would remove itself as
    // a duplicate.
    CoinFly* Flight() {
        OpenScene("CoinReward");
        CoinReward* reward = CoinReward::Instance();
        // A fatal assertion needs a function that returns nothing, so this only records the
        // failure and returns null; callers assert on the result.
        EXPECT_TRUE(reward && reward->CoinFly);
        return reward ? reward->CoinFly.Get() : nullptr;
    }
    // Every change notification of the balance, as the amount it added.
    std::vector<int> RecordCredits() {
        // The listener stays attached to the balance after this call returns, so the list and the
        // last balance are held by shared pointers that it copies.
        auto credits = std::make_shared<std::vector<int>>();
        auto last = std::make_shared<int>(Coins());
        GGame::Game::User().Coins.onChanged.Add([credits, last](int v) {
            // The listener receives the new balance, so the credit is the difference: 1000 to 1030
            // records 30. A coin with a share of 0 still notifies and records 0.
            credits->push_back(v - *last);
            *last = v;
        });
        // Every call starts a fresh list, so a listener from an earlier call goes on filling its
        // own list and not this one.
        m_credits = credits;
        return {};
    }
    std::shared_ptr<std::vector<int>> m_credits;
};

TEST(CoinFlyShares, AddUpAndFollowTheSplitRule) {
    struct Case {
        int num, coins;
        std::vector<int> shares;
    };
    // Each coin gets the whole quotient and the last one also the remainder: 25 over 10 is nine
    // times 2 plus 7. With fewer units than coins, one unit goes to each of the first num - 1
    // coins and one to the last. Nothing to pay gives no shares at all.
    const std::vector<Case> cases = {
        {300, 10, std::vector<int>(10, 30)},
        {25, 10, {2, 2, 2, 2, 2, 2, 2, 2, 2, 7}},
        {5, 10, {1, 1, 1, 1, 0, 0, 0, 0, 0, 1}},
        {1, 10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {7, 1, {7}},
        {0, 10, {}},
        {-5, 10, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CoinFly::SplitShares(c.num, c.coins), c.shares) << c.num << " over " << c.coins;
        const auto s = CoinFly::SplitShares(c.num, c.coins);
        // Whatever the split, no unit may be lost or added; a negative amount counts as 0.
        EXPECT_EQ(std::accumulate(s.begin(), s.end(), 0), std::max(0, c.num));
    }
}

TEST_F(CoinFlyTest, EachLandingCreditsItsShareAndTheEndFollowsTheLastOne) {
    CoinFly* fly = Flight();
    ASSERT_TRUE(fly);
    int ends = 0;
    auto endConn = fly->ConnectCoinFlyEnd([&] { ++ends; });
    RecordCredits();
    // Five units over ten coins: half of them carry nothing, yet all ten must land and be noted
    // before the end event.
    fly->FlyCoin(5);
    // The flight may remove itself once it has ended: read it only while it exists.
    bl::Ref<CoinFly> flyRef(fly);
    int uncredited = -1;
    double lastLanding = -1, endTime = -1;
    for (int i = 0; i < 200 && endTime < 0; ++i) {
        const size_t before = m_credits->size();
        Frame();
        if (flyRef) uncredited = flyRef->Uncredited();
        if (m_credits->size() != before) lastLanding = Now();
        if (ends > 0) endTime = Now();
    }
    EXPECT_EQ(*m_credits, (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(ends, 1);
    // Times are only seen once per frame, so the tolerance is one and a half frames at 60 per
    // second.
    EXPECT_NEAR(endTime - lastLanding, CoinFly::EndDelay, 1.5 / 60)
        << "the end event 0.1 s after the last landing";
    EXPECT_EQ(uncredited, 0);
}

TEST_F(CoinFlyTest, CoinsLandOneAfterAnotherIntoTheWallet) {
    CoinFly* fly = Flight();
    ASSERT_TRUE(fly);
    RecordCredits();
    fly->FlyCoin(300);
    // The burst plays first: nothing lands until it ends.
    std::vector<double> landings;
    for (int i = 0; i < 200 && landings.size() < 10; ++i) {
        const size_t before = m_credits->size();
        Frame();
        if (m_credits->size() != before) landings.push_back(Now());
    }
    // Stops here if the loop ran out of frames, as the checks below need all ten landings.
    ASSERT_EQ(landings.size(), 10u);
    for (size_t i = 1; i < landings.size(); ++i)
        EXPECT_NEAR(landings[i] - landings[i - 1], CoinFly::CoinInterval, 1.5 / 60);
    EXPECT_EQ(*m_credits, std::vector<int>(10, 30));
}

TEST_F(CoinFlyTest, AFlightCutShortCreditsWhatHasNotLandedOnce) {
    // Cuts the flight before any coin has landed, then after three of the ten.
    for (int landedBeforeQuit : {0, 3}) {
        GGame::Game::User().Coins.SetValue(1000);
        CoinFly* fly = Flight();
        ASSERT_TRUE(fly);
        RecordCredits();
        fly->FlyCoin(300);
        // For 0 the loop does not run at all, so the screen is destroyed before the flight has had
        // a single frame.
        for (int i = 0; i < 300 && static_cast<int>(m_credits->size()) < landedBeforeQuit; ++i)
            Frame();
        EXPECT_EQ(Coins(), 1000 + 30 * landedBeforeQuit);
        bl::GameObject::Destroy(CoinReward::Instance()->gameObject());
        Frames(3);
        // After three landings the balance is 1090 and the remaining seven shares, 210, are paid
        // on destruction. With none landed the whole 300 is.
        EXPECT_EQ(Coins(), 1300) << "after " << landedBeforeQuit << " landings";
        // Long enough for coins still under way to land, which would show up as a second payment.
        Frames(60);
        EXPECT_EQ(Coins(), 1300) << "credited once";
        // Clears the screen away so that the next pass opens a new one.
        game->CloseCoinReward();
        Frames(2);
    }
}

TEST_F(CoinFlyTest, AScreenClosedBeforeTheFlightStartsStillPays) {
    StartGame();
    OpenScene("CoinReward");
    CoinReward::Instance()->OnClickNoThank();
    Frames(5); // inside the "Get" animation, before the coins fly
    EXPECT_EQ(Coins(), 0);
    // The payout has been chosen but no flight exists yet, so the screen itself has to pay the
    // full 300 as it goes.
    bl::GameObject::Destroy(CoinReward::Instance()->gameObject());
    Frames(2);
    EXPECT_EQ(Coins(), 300);
}

} // namespace
} // namespace screens_test
