// The loading screen's bar in the real "Main" scene: while a world loads it moves
// through several values, never back, and the screen goes once the level is there.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "App.h"
#include "support/GameSession.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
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
#include "game/core/ProfileKeys.h"
#include "game/screens/LoadingProgress.h"
#include "game/screens/UIManager.h"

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
    void TearDown() override {
        gametest::EndGame(m_dir);
    }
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
    // A restart loads the world again: the bar starts from that load's beginning.
    GamePlay::Instance()->Restart();
    const auto again = WatchLoad();
    ASSERT_FALSE(again.empty());
    EXPECT_LT(again.front(), 0.1f);
    EXPECT_GE(Steps(again), 5);
}

} // namespace
