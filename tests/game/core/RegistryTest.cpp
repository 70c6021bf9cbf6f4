/*
 * Checks who creates and keeps the game's shared services. The Game registry makes a service on
 * first request, hands out the same object from then on, and does not depend on the Singleton slot
 * of the same type. User arrives with its values already loaded, while the skin manager stays
 * unloaded until Init is called. This state is shared by the whole process, so the fixture resets
 * the registry before and after each test.
 */
#include <gtest/gtest.h>

#include "engine/store/PersistentStore.h"
#include "game/core/Game.h"
#include "game/core/LevelManager1.h"
#include "game/core/Singleton.h"
#include "game/core/SkinManager.h"
#include "game/core/User.h"
#include "game/framework/EventManager.h"

using bl::PersistentStore;
using GGame::Game;
using GGame::Singleton;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        PersistentStore::SetCurrent(PersistentStore::InMemory());
        // Clears what an earlier test in the same process left behind, such as a User already
        // loaded or the two init flags that a later test expects to be unset.
        Game::Reset();
    }
    void TearDown() override {
        // Done while the store is still installed, so anything that runs during the reset finds a
        // current store.
        Game::Reset();
        PersistentStore::SetCurrent(nullptr);
    }
};

TEST_F(RegistryTest, UserIsCreatedOnceAndReadsTheProfileOnce) {
    PersistentStore::Current().SetInt("Coins", 40);
    User& first = Game::User();
    EXPECT_EQ(first.Coins.Value(), 40);
    // The second request returns the existing object without reading again, so it still shows 40
    // and not 41.
    PersistentStore::Current().SetInt("Coins", 41);
    User& second = Game::User();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.Coins.Value(), 40);
}

TEST_F(RegistryTest, AllModulesNeedAdsAsWellAsAnalysis) {
    EXPECT_FALSE(Game::IsAllModuleInited());
    Game::SetIsAnalysisInited(true);
    EXPECT_FALSE(Game::IsAllModuleInited());
    Game::SetIsAdsInited(true);
    EXPECT_TRUE(Game::IsAllModuleInited());
}

// Numbers its instances, so two objects can be told apart even if the second one is allocated at
// the address of the first.
struct Counter {
    Counter() { id = ++made; }
    static inline int made = 0;
    int id;
};

// The private constructor is open only to Singleton<Hidden>, so the Create call below compiles
// only if Singleton builds the object itself and not through a helper such as std::make_unique.
class Hidden {
    friend class GGame::Singleton<Hidden>;
    Hidden() = default;
};

TEST_F(RegistryTest, SingletonCreateReplacesAndDestroyEmpties) {
    EXPECT_EQ(Singleton<Counter>::Instance(), nullptr);
    Singleton<Counter>::Create();
    // Copied out as a number, since the next Create replaces the object it is read from.
    const int firstId = Singleton<Counter>::Instance()->id;
    Singleton<Counter>::Create();
    EXPECT_NE(Singleton<Counter>::Instance()->id, firstId);
    Singleton<Counter>::Destroy();
    EXPECT_EQ(Singleton<Counter>::Instance(), nullptr);

    Singleton<Hidden>::Create();
    EXPECT_NE(Singleton<Hidden>::Instance(), nullptr);
    Singleton<Hidden>::Destroy();
}

TEST_F(RegistryTest, RegistryKeepsItsServiceAfterSingletonDestroy) {
    User& user = Game::User();
    user.Coins.SetValue(7);
    // Empties only the Singleton slot. The registry keeps the same User with its 7 coins, so the
    // reference above stays usable.
    Singleton<User>::Destroy();
    EXPECT_EQ(Singleton<User>::Instance(), nullptr);
    EXPECT_EQ(&Game::User(), &user);
    EXPECT_EQ(Game::User().Coins.Value(), 7);

    // A later Create does not change what the registry hands out either.
    Singleton<User>::Create();
    EXPECT_NE(Singleton<User>::Instance(), &user);
    EXPECT_EQ(&Game::User(), &user);
    // Leaves the slot empty for tests that run later in this process.
    Singleton<User>::Destroy();
}

TEST_F(RegistryTest, OtherServicesAreCreatedWithoutInit) {
    SkinManager& skins = Game::SkinManager();
    EXPECT_EQ(&skins, &Game::SkinManager());
    EXPECT_EQ(&Game::LevelManager(), &Game::LevelManager());
    // Bound but not loaded: nothing in the store yet.
    EXPECT_EQ(skins.CurrentSkinId.Name, "CurrentSkinId");
    EXPECT_FALSE(PersistentStore::Current().Has("CurrentSkinId"));
    // Loading writes the defaults to the store. The fallbacks -1 and absent in the reads below
    // tell a written value from a missing key.
    skins.Init();
    EXPECT_EQ(skins.CurrentSkinId.Value(), 1);
    EXPECT_EQ(PersistentStore::Current().GetInt("CurrentSkinId"), 1);
    EXPECT_EQ(PersistentStore::Current().GetString("UnlockedSkin", "absent"), "");
    EXPECT_EQ(PersistentStore::Current().GetInt("CurrentParking", -1), 0);

    // The bus's constructor discovered the framework's events.
    EventManager& bus = Game::EventManager();
    EXPECT_EQ(&bus, &Game::EventManager());
    EXPECT_TRUE(bus.allEvents.contains("Test"));
}

} // namespace
