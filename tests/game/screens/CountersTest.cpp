// Every counter a player can raise without bound stops at the int limit instead of
// wrapping: the coin balance at each of its senders, the coins in flight, the level
// number and what is derived from it, the purchase and play counts.
#include <cctype>
#include <climits>
#include <functional>
#include <string>

#include "RewardsFixture.h"
#include "engine/core/Math.h"
#include "game/core/SkinManager.h"
#include "game/driving/GameScreen.h"
#include "game/screens/CoinReward.h"
#include "game/screens/LevelItem.h"
#include "game/screens/LevelList.h"
#include "game/screens/ProgressUI.h"
#include "game/screens/ShopScreen.h"

namespace screens_test {
namespace {

// Declared ahead because the two types refer to each other: Case::run takes a CountersTest, and
// CountersTest takes Case as its parameter type.
class CountersTest;
struct Case {
    // Printed in full on a failure; the part before the first comma also goes into the test's
    // name.
    const char* counter;
    // Sets the counter near its limit, raises it the way the game does, and returns
    // what it reads afterwards.
    std::function<long long(CountersTest&)> run;
    // Compared with what `run` returns. The runs use -1 and -2 for a failed setup, values that
    // match neither int limit.
    long long expected;
};

// The runs are lambdas outside the class, so the using-declarations and Game() give them public
// access to what they need from the fixture.
class CountersTest : public RewardsFixture, public ::testing::WithParamInterface<Case> {
public:
    using RewardsFixture::Frame;
    using RewardsFixture::Frames;
    using RewardsFixture::Instantiate;
    using RewardsFixture::Now;
    using RewardsFixture::OpenScene;
    using RewardsFixture::RunUntil;
    using RewardsFixture::StartGame;
    GamePlay* Game() { return game; }

    // The largest level number is reached, and that level is won (its end sequence
    // skipped) and settled.
    void WinAtTheLastLevel() {
        // Set before StartGame so that the level being won is already the last one.
        GGame::Game::User().SetLevelNum(INT_MAX);
        StartGame();
        game->IsSkipping = true;
        game->GameSuccess();
        RunUntil(Now() + 2);
    }
};

// The table is built before the tests run, but it only stores the lambdas; their bodies execute
// inside the test, once the fixture is set up.
const Case kCases[] = {
    {"Coins, after three free coin rewards landing coin by coin",
     [](CountersTest& t) {
         t.StartGame();
         // This is 47 below INT_MAX. With landings of 30, the first fits and the second would pass
         // the limit by 13, so the remaining ones all arrive at a full balance.
         GGame::Game::User().Coins.SetValue(2147483600);
         for (int win = 0; win < 3; ++win) {
             t.OpenScene("CoinReward");
             CoinReward* reward = CoinReward::Instance();
             if (!reward) return -1LL;
             reward->OnClickNoThank();
             // Waits for the screen itself to go, since the next round opens the scene again and
             // must not pick up the old instance.
             for (int i = 0; i < 300 && CoinReward::Instance(); ++i)
                 t.Frame();
             t.Frames(2);
         }
         User& user = GGame::Game::User();
         // Coins that no longer fit in the balance must still leave the flight total. A remainder
         // there is reported as -1, even if the balance is right.
         return user.CoinsInFlight.Value() == 0 ? (long long)user.Coins.Value() : -1LL;
     },
     INT_MAX},
    {"CoinsInFlight, a claim on top of what is in flight",
     [](CountersTest&) {
         User& user = GGame::Game::User();
         // Only 100 below the limit, so the claim of 900 would pass it by 800.
         user.CoinsInFlight.SetValue(INT_MAX - 100);
         user.ClaimCoins(900);
         return (long long)user.CoinsInFlight.Value();
     },
     INT_MAX},
    {"Coins, what was in flight landing at the next start",
     [](CountersTest&) {
         GGame::Game::User().Coins.SetValue(INT_MAX - 10);
         GGame::Game::User().CoinsInFlight.SetValue(300);
         // Drops the loaded profile, so the User() call below loads it anew and lands the 300 in
         // flight on a balance with room for 10.
         GGame::Game::Reset();
         return (long long)GGame::Game::User().Coins.Value();
     },
     INT_MAX},
    {"Coins, a debit from the lowest balance",
     [](CountersTest&) {
         GGame::Game::User().Coins.SetValue(INT_MIN + 5);
         // The one case at the lower limit: INT_MIN + 5 - 100 would fall 95 below it and wrap to a
         // large positive balance.
         GGame::Game::User().SpendCoins(100);
         return (long long)GGame::Game::User().Coins.Value();
     },
     INT_MIN},
    {"Page1BuyCount, a purchase",
     [](CountersTest& t) {
         t.StartGame();
         IntAttrValue count(ProfileKeys::Page1BuyCount);
         count.Init();
         count.SetValue(INT_MAX);
         GGame::Game::User().Coins.SetValue(1000);
         ShopScreen::CommitPurchase(0, GGame::Game::SkinManager().SkinList.at(3).SkinId, 100, count);
         // Read back from the store and not from `count`, so it is the saved value that is
         // checked.
         return (long long)bl::PersistentStore::Current().GetInt("Page1BuyCount");
     },
     INT_MAX},
    {"LevelNum, a won level",
     [](CountersTest& t) {
         t.WinAtTheLastLevel();
         return (long long)bl::PersistentStore::Current().GetInt("LevelNum");
     },
     INT_MAX},
    {"CurrentLevel, the level after the last one won",
     [](CountersTest& t) {
         t.WinAtTheLastLevel();
         // The step under test: the level after INT_MAX has no number of its own, so the game
         // stays on INT_MAX.
         t.Game()->NextLevel();
         return (long long)t.Game()->CurrentLevel();
     },
     INT_MAX},
    {"CurrentPlayCount, an attempt start",
     [](CountersTest& t) {
         t.StartGame();
         // Set after StartGame, so that Restart is the step that meets the limit.
         GGame::Game::User().CurrentPlayCount = INT_MAX;
         t.Game()->Restart();
         return (long long)GGame::Game::User().CurrentPlayCount;
     },
     INT_MAX},
    {"ResetCount, the HUD's reset button",
     [](CountersTest& t) {
         t.StartGame();
         GameScreen* hud = bl::GameObject::Create("Hud")->AddComponent<GameScreen>();
         t.Game()->ResetCount = INT_MAX;
         hud->OnClickReset();
         return (long long)t.Game()->ResetCount;
     },
     INT_MAX},
    {"the coin reward's free amount",
     [](CountersTest&) { return (long long)CoinReward::BaseAmount(INT_MAX / 3 + 1); }, INT_MAX},
    {"the success screen's next level number",
     [](CountersTest& t) {
         GGame::Game::User().SetLevelNum(INT_MAX);
         t.StartGame();
         bl::GameObject* screen = t.Instantiate("UI/SuccScreen");
         auto* progress = screen ? screen->GetComponentInChildren<ProgressUI>() : nullptr;
         if (!progress || !progress->NextLevelNum1) return -1LL;
         progress->SetLevel(INT_MAX);
         // stoll also reads numbers beyond int, so a label of 2147483648 would fail the comparison
         // instead of throwing.
         return std::stoll(progress->NextLevelNum1->Content);
     },
     INT_MAX},
    {"the hall's level list at the last level number",
     [](CountersTest& t) {
         GGame::Game::User().SetLevelNum(INT_MAX);
         t.StartGame();
         t.Game()->EnterHallState();
         bl::GameObject* hall = t.Instantiate("UI/MainScreen");
         LevelList* list = hall ? hall->GetComponent<LevelList>() : nullptr;
         if (!list) return -1LL;
         t.Frame();
         // Only active items are counted, and -1 remains when none is showing.
         long long highest = -1;
         for (const auto& item : list->Items())
             if (item && item->gameObject()->ActiveSelf())
                 highest = std::max<long long>(highest, item->Level());
         // The list has to open on its last page, where the highest level is. -2 tells a wrong
         // page apart from the -1 of a missing list or an empty page.
         return list->PageCount() > 0 && list->Page() == list->PageCount() - 1 ? highest : -2LL;
     },
     INT_MAX},
};
TEST_P(CountersTest, StopsAtTheIntLimit) {
    const Case& c = GetParam();
    EXPECT_EQ(c.run(*this), c.expected) << c.counter;
}

INSTANTIATE_TEST_SUITE_P(Counters, CountersTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // GoogleTest wants unique names made of letters, digits and
                             // underscores. Spaces and apostrophes are therefore dropped, and the
                             // index separates the entries that shorten to the same word: the
                             // three starting with "Coins," become Coins_0, Coins_2 and Coins_3.
                             std::string name;
                             for (const char* p = info.param.counter; *p && *p != ','; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name + "_" + std::to_string(info.index);
                         });

} // namespace
} // namespace screens_test
