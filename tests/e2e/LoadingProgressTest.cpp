// The loading screen's bar in the real "Main" scene: while a world loads it moves
// through several values, never back, and the screen goes once the level is there.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "App.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PersistentStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/core/Game.h"
#include "game/core/GamePlay.h"
#include "game/core/Level.h"
#include "game/core/ProfileKeys.h"
#include "game/driving/Bus.h"
#include "game/screens/LoadingProgress.h"
#include "game/screens/UIManager.h"
#include "support/GameSession.h"

using namespace bl;

namespace {

class LoadingProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() / ("busline-loading-" + std::to_string(::getpid()));
        gametest::FreshGame(m_dir);
        // The old town, the largest world.
        PersistentStore::Current().SetInt(ProfileKeys::LevelNum.Name, 4);
        GGame::Game::Reset(); // reads the level just stored
        gametest::AddGameSystems(engine);
        ASSERT_TRUE(SceneManager::LoadSceneNow("Main").Ok());
    }
    void TearDown() override { gametest::EndGame(m_dir); }
    // The bar's fill on each frame the loading screen shows, until the stage is ready.
    std::vector<float> WatchLoad() {
        std::vector<float> fills;
        GamePlay* game = GamePlay::Instance();
        GameObject* screen = UIManager::Instance()->LoadingScreen.Get();
        auto* bar = screen->GetComponent<LoadingProgress>();
        EXPECT_NE(bar, nullptr);
        if (!bar || !bar->Fill) return fills;
        for (int i = 0; i < 600 && !game->IsStageReady(); ++i) {
            engine.Step(1.f / 60.f);
            if (!screen->ActiveInHierarchy()) continue;
            fills.push_back(bar->Fill->FillAmount);
            EXPECT_EQ(bar->Percent->Content, std::to_string(int(bar->Fill->FillAmount * 100)) + "%");
        }
        EXPECT_TRUE(game->IsStageReady());
        EXPECT_FALSE(screen->ActiveInHierarchy());
        return fills;
    }
    static int Steps(const std::vector<float>& fills) {
        int distinctInside = 0;
        for (size_t i = 0; i < fills.size(); ++i) {
            if (i > 0) {
                EXPECT_GE(fills[i], fills[i - 1]) << "the bar never goes back (frame " << i << ")";
            }
            if (fills[i] > 0 && fills[i] < 1 && (i == 0 || fills[i] != fills[i - 1])) ++distinctInside;
        }
        return distinctInside;
    }
    std::filesystem::path m_dir;
    Engine engine;
};

TEST_F(LoadingProgressTest, TheBarMovesWhileAWorldLoads) {
    const auto first = WatchLoad();
    ASSERT_EQ(GamePlay::Instance()->LevelData.World, "World_03");
    EXPECT_GE(Steps(first), 5) << "the old town loads over several frames";
    // Another world loads: the bar starts from that load's beginning.
    GamePlay::Instance()->Play(2);
    const auto again = WatchLoad();
    ASSERT_EQ(GamePlay::Instance()->LevelData.World, "World_02");
    ASSERT_FALSE(again.empty());
    EXPECT_LT(again.front(), 0.1f);
    EXPECT_GE(Steps(again), 3) << "the harbour is half the old town";
}

// A restart keeps the world it plays in: no loading screen on any frame, the same
// world scene, a new bus at the start, the stage ready again within half a second.
TEST_F(LoadingProgressTest, ARestartKeepsTheWorldAndShowsNoLoadingScreen) {
    WatchLoad();
    GamePlay* game = GamePlay::Instance();
    Scene* world = game->GetWorldScene();
    ASSERT_NE(world, nullptr);
    Bus* before = game->Bus.Get();
    ASSERT_NE(before, nullptr);
    before->transform()->SetPosition(before->transform()->Position() + Vec3(0, 0, 15)); // driven off
    game->Restart();
    const std::vector<float> shown = WatchLoad();
    EXPECT_TRUE(shown.empty()) << "the loading screen showed for " << shown.size() << " frames";
    EXPECT_EQ(game->GetWorldScene(), world) << "the world stays loaded";
    EXPECT_EQ(SceneManager::SceneCount(), 2) << "Main and the one world";
    ASSERT_NE(game->Bus.Get(), nullptr);
    EXPECT_NE(game->Bus.Get(), before);
    const Vec3 start = game->Level->StartPos->Position();
    const Vec3 p = game->Bus->transform()->Position();
    EXPECT_LT(std::hypot(p.x - start.x, p.z - start.z), 1.f) << "the new bus stands at the start";
    int buses = 0;
    for (GameObject* root : world->GetRootGameObjects())
        buses += root->GetComponent<Bus>() ? 1 : 0;
    EXPECT_EQ(buses, 1) << "the old bus is gone";
}

} // namespace
