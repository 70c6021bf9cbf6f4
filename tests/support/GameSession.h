#pragma once
// What the in-process game tests and benchmarks share: a fresh install's profile and
// statics, the engine systems and registrations the game runs with headless at
// 1280x720, and whether the bus is being driven.
#include <filesystem>
#include <memory>

#include "App.h"
#include "engine/core/Engine.h"
#include "engine/core/Paths.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Device.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PersistentStore.h"
#include "engine/ui/UISystem.h"
#include "game/core/Game.h"
#include "game/analytics/ABTest.h"
#include "game/core/GamePlay.h"
#include "game/driving/GameScreen.h"
#include "game/screens/UIManager.h"

namespace gametest {

// The built assets, and no scenes, input, cached resources or banner strip left from an
// earlier run.
inline void ResetEngineState() {
    bl::Paths::SetAssetRoot(BUSLINE_BUILD_ASSETS);
    bl::Resources::ClearCache();
    bl::SceneManager::Reset();
    bl::Input::Reset();
    bl::Device::SetBottomReserve(0);
}

inline void AddGameSystems(bl::Engine& engine) {
    engine.System<bl::InputSystem>();
    engine.System<bl::RenderSystem>().SetScreenSize(1280, 720);
    engine.System<bl::UISystem>();
    RegisterAllComponents();
    RegisterBuiltScenes();
}

// A new engine with the game's systems, over a reset engine state.
inline std::unique_ptr<bl::Engine> FreshEngine() {
    ResetEngineState();
    auto engine = std::make_unique<bl::Engine>();
    AddGameSystems(*engine);
    return engine;
}

// A new profile in `dir` (created) over a reset engine state, the game's statics
// reset, and the repeatable random seed.
inline void FreshGame(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    ResetEngineState();
    bl::PersistentStore::SetCurrent(bl::PersistentStore::Open(dir / "profile.db"));
    GGame::Game::Reset();
    GamePlay::SeedFromClock = false;
    ABTest::SeedFromClock = false; // the clock would put each run in a group of its own
}

// Undoes FreshGame: scenes unloaded, the profile closed and removed.
inline void EndGame(const std::filesystem::path& dir) {
    bl::SceneManager::Reset();
    GGame::Game::Reset();
    bl::PersistentStore::SetCurrent(nullptr);
    std::filesystem::remove_all(dir);
}

// An attempt is being played: the stage is ready and the engine has started.
inline bool Driving() {
    GamePlay* g = GamePlay::Instance();
    UIManager* ui = UIManager::Instance();
    return g && g->IsStageReady() && g->GameState == GameState::Gaming && ui && ui->GameScreen &&
           ui->GameScreen->EngineStarted();
}

// Steps `engine` at 60 Hz until `done` holds, for at most `seconds` of game time;
// whether it held.
template <class F> bool StepUntil(bl::Engine& engine, F done, double seconds) {
    for (int i = 0; i < int(seconds * 60) && !done(); ++i)
        engine.Step(1.0f / 60.0f);
    return done();
}

// Loads the "Main" scene and steps until its level is ready: the game, or null when
// the scene does not load or the level is not ready within 10 s of game time.
inline GamePlay* StartMain(bl::Engine& engine) {
    if (!bl::SceneManager::LoadSceneNow("Main").Ok()) return nullptr;
    GamePlay* game = GamePlay::Instance();
    if (!game || !StepUntil(engine, [&] { return game->IsStageReady(); }, 10)) return nullptr;
    return game;
}

// `n` frames of 1/60 s.
inline void StepFrames(bl::Engine& engine, int n) {
    for (int i = 0; i < n; ++i)
        engine.Step(1.0f / 60.0f);
}

} // namespace gametest
