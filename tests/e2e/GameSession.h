#pragma once
// What the in-process game tests share: a fresh install's profile and statics, and
// the engine systems and registrations the game runs with headless at 1280x720.
#include <filesystem>

#include "App.h"
#include "engine/core/Engine.h"
#include "engine/core/Paths.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PersistentStore.h"
#include "engine/ui/UISystem.h"
#include "game/core/Game.h"
#include "game/core/GamePlay.h"

namespace e2e {

// A new profile in `dir` (created), the built assets, no scenes, input or cached
// resources left from an earlier test, and the repeatable random seed.
inline void FreshGame(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    bl::Paths::SetAssetRoot(BUSLINE_BUILD_ASSETS);
    bl::Resources::ClearCache();
    bl::SceneManager::Reset();
    bl::Input::Reset();
    bl::PersistentStore::SetCurrent(bl::PersistentStore::Open(dir / "profile.db"));
    GGame::Game::Reset();
    GamePlay::SeedFromClock = false;
}

inline void AddGameSystems(bl::Engine& engine) {
    engine.System<bl::InputSystem>();
    engine.System<bl::RenderSystem>().SetScreenSize(1280, 720);
    engine.System<bl::UISystem>();
    RegisterAllComponents();
    RegisterBuiltScenes();
}

// Undoes FreshGame: scenes unloaded, the profile closed and removed.
inline void EndGame(const std::filesystem::path& dir) {
    bl::SceneManager::Reset();
    GGame::Game::Reset();
    bl::PersistentStore::SetCurrent(nullptr);
    std::filesystem::remove_all(dir);
}

} // namespace e2e
