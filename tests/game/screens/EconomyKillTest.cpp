// Purchases and reward claims under kill -9: a child process runs the shop's
// purchases, the coin reward's claims with their coin-by-coin landings and the skin
// reward's grants on a profile file, and is killed at random moments. Whatever the
// moment, the profile it leaves is one the game passes through between two of those
// operations: coins never moved without their skin or their reward, nor a skin or
// a reward without its coins. What was claimed and had not landed yet lands at the
// next start.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/store/PersistentStore.h"
#include "game/core/Game.h"
#include "game/core/SkinManager.h"
#include "game/core/User.h"
#include "game/framework/RandomTools.h"
#include "game/screens/CoinFly.h"
#include "game/screens/ShopScreen.h"
#include "game/screens/SkinReward.h"
#include "support/KilledChild.h"
#include "support/TempProfileTest.h"

namespace fs = std::filesystem;
using bl::PersistentStore;

namespace {

constexpr int kSlots = ShopScreen::SlotsPerPage;
const std::vector<int> kPage1Costs = {100, 150, 200, 300, 400, 500, 600, 800, 1000};
const std::vector<int> kPage2Costs = {1000, 1200, 1400, 1600, 1800, 2000, 2500, 3000, 3500};
constexpr std::uint32_t kSeed = 11;

std::string SkinTable() {
    std::string t = "[";
    for (int id = 1; id <= 2 * kSlots; ++id)
        t += std::string(id > 1 ? "," : "") + R"({"SkinId": )" + std::to_string(id) +
             R"(, "Prefab": "Bus", "Icon": "Bus"})";
    return t + "]";
}

// The economy keys of the current profile, as one comparable line.
std::string Snapshot(const PersistentStore& store) {
    std::string s;
    for (const char* key :
         {"Coins", "CoinsInFlight", "Page1BuyCount", "Page2BuyCount", "CarSkin", "CurrentSkinId"})
        s += std::string(key) + "=" + std::to_string(store.GetInt(key, 0)) + " ";
    return s + "UnlockedSkin=" + store.GetString("UnlockedSkin", "");
}

// Runs `count` operations on the current profile, always the same ones from a fresh
// profile and seed; `after(i, kind)` follows operation i, and comes once with -1
// when the profile is ready, before the first.
void RunEconomy(int count, const std::function<void(int, const char*)>& after) {
    GGame::Game::Reset();
    RandomTools::Reseed(kSeed);
    User& user = GGame::Game::User();
    SkinManager& skins = GGame::Game::SkinManager();
    skins.InitFromText(SkinTable(), "skins.json", false);
    IntAttrValue page1(ProfileKeys::Page1BuyCount), page2(ProfileKeys::Page2BuyCount);
    page1.Init();
    page2.Init();
    after(-1, "start");
    int op = 0;
    auto done = [&](const char* kind) {
        after(op++, kind);
        return op < count;
    };
    for (int round = 0;; ++round) {
        // A claim on the coin reward (free, or three times for a video), landing coin by coin.
        const int amount = round % 3 == 2 ? 900 : 300;
        user.ClaimCoins(amount);
        if (!done("claim")) return;
        for (int share : CoinFly::SplitShares(amount, 10)) {
            user.LandCoins(share);
            if (!done("landing")) return;
        }
        // Every fourth round the skin reward is taken.
        if (round % 4 == 3) {
            SkinReward::Grant((round / 4) % (2 * kSlots), user, skins);
            if (!done("grant")) return;
        }
        // A purchase on one page or the other, when affordable and something is left.
        const int page = round % 2;
        IntAttrValue& bought = page == 0 ? page1 : page2;
        const int price = ShopScreen::PriceFor(page == 0 ? kPage1Costs : kPage2Costs, bought.Value());
        std::vector<int> locked;
        for (int i = 0; i < kSlots; ++i)
            if (!skins.SkinList[page * kSlots + i].IsUnlock)
                locked.push_back(skins.SkinList[page * kSlots + i].SkinId);
        if (!locked.empty() && user.Coins.Value() >= price) {
            ShopScreen::CommitPurchase(page, locked[RandomTools::PickRandomIndex(int(locked.size()))], price,
                                       bought);
            if (!done("purchase")) return;
        }
    }
}

class EconomyKillTest : public bl::test::TempProfileTest {
protected:
    EconomyKillTest() : TempProfileTest("busline-economy") {}
    void TearDown() override {
        GGame::Game::Reset();
        PersistentStore::SetCurrent(nullptr);
        TempProfileTest::TearDown();
    }
};

TEST_F(EconomyKillTest, AKilledGameNeverHoldsHalfAPurchaseOrAClaim) {
    constexpr int kOps = 600;
    // The states the game passes through: states[0] fresh, states[i + 1] after op i.
    std::vector<std::string> states;
    std::vector<std::string> kinds;
    PersistentStore::SetCurrent(PersistentStore::InMemory());
    RunEconomy(kOps, [&](int i, const char* kind) {
        if (i >= 0) kinds.push_back(kind);
        states.push_back(Snapshot(PersistentStore::Current()));
    });
    ASSERT_EQ(kinds.size(), size_t(kOps));
    for (const char* kind : {"purchase", "grant", "landing", "claim"})
        ASSERT_NE(std::count(kinds.begin(), kinds.end(), kind), 0) << "the run includes a " << kind;
    // Operations right before which a kill is aimed at half of the time: the ones
    // that write several keys.
    std::vector<int> beforeMultiKey;
    for (int i = 1; i < kOps; ++i)
        if (kinds[i] == std::string("purchase") || kinds[i] == std::string("grant") ||
            kinds[i] == std::string("landing"))
            beforeMultiKey.push_back(i - 1);
    PersistentStore::SetCurrent(nullptr);
    GGame::Game::Reset();

    std::mt19937 rng(1234);
    constexpr int kRounds = 60;
    int killedMidRun = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove(profile);
        fs::remove(fs::path(profile.string() + "-wal"));
        fs::remove(fs::path(profile.string() + "-shm"));
        const int target =
            round % 2 == 0 ? int(rng() % (kOps - 1)) : beforeMultiKey[rng() % beforeMultiKey.size()];
        const int waitMicros = int(rng() % 400);

        int last = -1;
        bool aimed = false;
        int status = 0;
        ASSERT_NO_FATAL_FAILURE(bl::test::RunKilledChild(
            [&](const std::function<void(int)>& report) {
                bl::Log::SetMinLevel(bl::LogLevel::Error);
                PersistentStore::SetCurrent(PersistentStore::Open(profile));
                if (!PersistentStore::Current().IsPersistent()) _exit(3);
                RunEconomy(kOps, [&](int i, const char*) {
                    if (i >= 0) report(i);
                });
            },
            [&](int v) {
                last = v;
                if (aimed || last < target) return false;
                aimed = true;
                usleep(useconds_t(waitMicros));
                return true;
            },
            status));
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "the child failed with " << WEXITSTATUS(status);
        killedMidRun += WIFSIGNALED(status) && last + 1 < kOps;

        std::string left;
        int coins = 0, inFlight = 0;
        {
            auto store = PersistentStore::Open(profile);
            left = Snapshot(*store);
            coins = store->GetInt("Coins", 0);
            inFlight = store->GetInt("CoinsInFlight", 0);
        }
        // Operation `last` had returned; the one after it may or may not have committed.
        const std::string& before = states[size_t(last + 1)];
        const std::string after = last + 2 < int(states.size()) ? states[size_t(last + 2)] : before;
        EXPECT_TRUE(left == before || left == after)
            << "killed after op " << last << " (" << (last >= 0 ? kinds[size_t(last)] : "start")
            << "), during " << (last + 1 < kOps ? kinds[size_t(last + 1)] : "nothing") << ":\n  left  "
            << left << "\n  legal " << before << "\n  or    " << after;

        // The next start lands whatever was claimed and still in the air.
        PersistentStore::SetCurrent(PersistentStore::Open(profile));
        GGame::Game::Reset();
        User& user = GGame::Game::User();
        EXPECT_EQ(user.Coins.Value(), bl::SaturatingAdd(coins, inFlight));
        EXPECT_EQ(user.CoinsInFlight.Value(), 0);
        GGame::Game::Reset();
        PersistentStore::SetCurrent(nullptr);
    }
    EXPECT_GT(killedMidRun, kRounds / 2) << "most kills land in the middle of the run";
}

} // namespace
