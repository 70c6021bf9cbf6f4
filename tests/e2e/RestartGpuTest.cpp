// A restart of a loaded level, rendered through the GL renderer: the world scene stays,
// so its static batches and textures live on in the GPU; only the new level's own
// meshes (its route strip) are made. The renderer's per-frame statistics count what
// it creates.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/spline/PathMesh.h"
#include "engine/store/PersistentStore.h"
#include "game/autopilot/Autopilot.h"
#include "game/core/Game.h"
#include "game/core/GamePlay.h"
#include "game/driving/GameScreen.h"
#include "game/screens/UIManager.h"
#include "support/GameSession.h"
#include "support/OffscreenGl.h"

using namespace bl;

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Made {
    int meshes = 0, textures = 0;
};

// Rendered frames until the stage goes from not ready to ready, and `after` more.
Made StepUntilReadyAgain(Engine& engine, const IRenderer& renderer, int after) {
    Made made;
    bool wasReady = true;
    int left = -1;
    for (int i = 0; i < 600 && left != 0; ++i) {
        engine.Step(kDt);
        made.meshes += renderer.Stats().MeshesCreated;
        made.textures += renderer.Stats().TexturesCreated;
        const bool ready = GamePlay::Instance() && GamePlay::Instance()->IsStageReady();
        if (left > 0)
            --left;
        else if (ready && !wasReady)
            left = after;
        wasReady = ready;
    }
    EXPECT_EQ(left, 0) << "the restarted level never became ready";
    return made;
}

TEST(RestartGpu, TheResetButtonKeepsTheWorldsBatchesAndTexturesOnTheGpu) {
    PersistentStore::SetCurrent(PersistentStore::InMemory());
    PersistentStore::Current().SetInt("LevelNum", 1);
    GGame::Game::Reset();
    GamePlay::SeedFromClock = false;
    auto engine = gametest::FreshEngine();
    test::OffscreenGl gl;
    if (!gl.Open(1280, 720)) GTEST_SKIP() << gl.error;
    auto& render = engine->System<RenderSystem>();
    ASSERT_TRUE(SceneManager::LoadSceneNow("Main").Ok());
    GameObject::Create("Autopilot")->AddComponent<Autopilot>();
    // Menus and the first load headless (drawing them would take long), then the
    // level drawn until everything it shows is on the GPU.
    render.SetRenderer(nullptr);
    for (int i = 0; i < 60 * 60 && !gametest::Driving(); ++i)
        engine->Step(kDt);
    ASSERT_TRUE(gametest::Driving());
    render.SetRenderer(gl.renderer.get());
    Made first;
    for (int i = 0; i < 30; ++i) {
        engine->Step(kDt);
        first.meshes += gl.renderer->Stats().MeshesCreated;
    }
    const size_t batches = render.Batcher().BatchCount();
    const int builds = render.Batcher().Builds();
    ASSERT_GT(batches, 0u) << "level 1's town is drawn in static batches";
    // Small batches are drawn through the renderer's merged draws and never get a mesh
    // of their own on the GPU, so the first frames upload fewer meshes than there are
    // batches; what matters is that they upload and the restart does not.
    ASSERT_GT(first.meshes, 0) << "the first frames upload the world";

    UIManager* ui = UIManager::Instance();
    ASSERT_TRUE(ui && ui->GameScreen);
    // The first restart also shows what the headless start drew nowhere (the start
    // hint's icons); the second must find everything on the GPU.
    ui->GameScreen->OnClickReset();
    StepUntilReadyAgain(*engine, *gl.renderer, 30);
    ui->GameScreen->OnClickReset();
    const Made restart = StepUntilReadyAgain(*engine, *gl.renderer, 30);

    EXPECT_EQ(render.Batcher().Builds(), builds) << "the world's static batches were built again";
    EXPECT_EQ(render.Batcher().BatchCount(), batches);
    EXPECT_EQ(restart.textures, 0) << "textures were made again";
    const int routes = int(GameObject::FindObjectsOfType<PathMesh>().size());
    EXPECT_LE(restart.meshes, routes) << "meshes beyond the new level's route strips were made";
    EXPECT_TRUE(gametest::Driving() || GamePlay::Instance()->IsStageReady());
    render.SetRenderer(nullptr);
    engine.reset();
    SceneManager::Reset();
}

} // namespace
