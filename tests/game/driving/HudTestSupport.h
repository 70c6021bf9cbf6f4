/*
 * Builds a small but real engine for each HUD test and takes it down again, so that tests share no
 * profile, scene or input state. SetUp resets the process-wide singletons, opens a profile in a
 * private directory, starts the services on it and creates the canvas. A test then adds the
 * controller and the HUD if it needs them, injects pointer events and steps frames to have them
 * processed. TearDown undoes the globals and deletes the directory.
 */
#pragma once
// A headless stage for the HUD tests: a 1280x720 screen, the "UIRoot" canvas the
// HUD template hangs from, a profile store, and pointer helpers that take UI
// screen points (bottom-left origin) and inject them as the platform would.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/content/EngineComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneFormat.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PersistentStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenSpace.h"
#include "engine/ui/UISystem.h"
#include "game/core/Game.h"
#include "game/core/GameCoreComponents.h"
#include "game/core/GamePlay.h"
#include "game/driving/DrivingComponents.h"
#include "game/driving/GameScreen.h"
#include "game/driving/HudComponents.h"
#include "game/screens/RewardsComponents.h"
#include "services/hub/Services.h"

namespace hudtest {

// The registry is process-wide while fixtures are built per test, so the static initialiser makes
// the registration run once however many tests call it.
inline void RegisterOnce() {
    static const bool done = [] {
        auto& r = bl::ComponentRegistry::Get();
        bl::RegisterEngineComponents(r);
        RegisterGameCoreComponents(r);
        RegisterDrivingComponents(r);
        RegisterHudComponents(r);
        RegisterRewardsComponents(r); // the HUD template carries the skip button
        return true;
    }();
    (void)done;
}

class HudStage : public ::testing::Test {
protected:
    static constexpr int W = 1280, H = 720;
    static constexpr float Dt = 1.0f / 60.0f;

    void SetUp() override {
        // The process id and the test name together keep test processes running side by side out
        // of each other's profile.
        m_dir = std::filesystem::temp_directory_path() /
                ("busline-hud-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A directory left by a run that died before TearDown would otherwise bring its old
        // profile into this test.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        bl::Input::Reset();
        bl::SceneManager::Reset();
        bl::Paths::SetAssetRoot(BUSLINE_BUILD_ASSETS);
        bl::Resources::ClearCache();
        // The profile becomes current before the services start on the same path and before any
        // component can read a stored value.
        bl::PersistentStore::SetCurrent(bl::PersistentStore::Open(m_dir / "profile.db"));
        GGame::Game::Reset();
        bl::svc::Services::Start({m_dir / "profile.db", "", ""});
        // Component types have to be registered before LoadHud instantiates a template that refers
        // to them.
        RegisterOnce();
        engine = std::make_unique<bl::Engine>();
        engine->System<bl::InputSystem>();
        ui = &engine->System<bl::UISystem>();
        ui->SetScreenSizeOverride(W, H);
        root = bl::GameObject::Create("UIRoot");
        root->AddComponent<bl::RectTransform>();
        canvas = root->AddComponent<bl::Canvas>();
        canvas->ReferenceResolution = {1280, 720};
        // Matching on height alone, a 720 high screen against a 720 high reference gives scale 1,
        // so canvas units equal screen pixels.
        canvas->MatchWidthOrHeight = 1;
        ui->LayoutNow();
    }

    // The engine goes first, so components are destroyed while the services and the store still
    // exist. The store is released before its directory is deleted.
    void TearDown() override {
        engine.reset();
        bl::Input::Reset();
        bl::svc::Services::Stop();
        bl::SceneManager::Reset();
        GGame::Game::Reset();
        bl::PersistentStore::SetCurrent(nullptr);
        bl::Paths::SetAssetRoot(m_savedAssets);
        bl::Resources::ClearCache();
        std::filesystem::remove_all(m_dir);
    }

    // The controller with its Awake only: flags, hearts and the level number work,
    // no attempt loads.
    GamePlay* AddGamePlay() {
        game = bl::GameObject::Create("GamePlay")->AddComponent<GamePlay>();
        // Disabled before any frame can run, which is what keeps the controller from going further
        // than its Awake.
        game->SetEnabled(false);
        return game;
    }

    // The shipped HUD template under the canvas.
    GameScreen* LoadHud() {
        auto t = bl::Resources::Load<bl::Template>("UI/GameScreen");
        // A gtest ASSERT cannot be used in a function that returns a value, so the failure is
        // recorded here and the null return below lets the caller stop with its own ASSERT.
        EXPECT_TRUE(t) << "UI/GameScreen";
        if (!t) return nullptr;
        bl::LoadResult result;
        bl::GameObject* go = bl::SceneFormat::Instantiate(*t, root->transform(), &result);
        EXPECT_TRUE(go && result.Ok()) << result.ToString();
        // Lays the new objects out at once, so a test can read positions before it has stepped a
        // frame.
        ui->LayoutNow();
        return go ? go->GetComponent<GameScreen>() : nullptr;
    }

    // The path is relative to the UIRoot object. A missing path fails the test but still returns
    // null, so the caller must not dereference the result blindly.
    bl::GameObject* Find(const std::string& path) {
        bl::Transform* t = root->transform()->Find(path);
        EXPECT_TRUE(t) << path;
        return t ? t->gameObject() : nullptr;
    }
    template <class T> T* Get(const std::string& path) {
        bl::GameObject* go = Find(path);
        return go ? go->GetComponent<T>() : nullptr;
    }

    // This only injects the event; the caller steps a frame afterwards to have it processed. The
    // id tells fingers apart, so Down, Move and Up of one gesture must use the same one.
    void Down(bl::Vec2 p, int id = 1) {
        const bl::Vec2 px = bl::UiScreenToPointer(p);
        bl::Input::InjectPointerDown(id, px.x, px.y);
    }
    void Move(bl::Vec2 p, int id = 1) {
        const bl::Vec2 px = bl::UiScreenToPointer(p);
        bl::Input::InjectPointerMove(id, px.x, px.y);
    }
    void Up(bl::Vec2 p, int id = 1) {
        const bl::Vec2 px = bl::UiScreenToPointer(p);
        bl::Input::InjectPointerUp(id, px.x, px.y);
    }
    void Frames(int n) { engine->Run(n, dt); }
    // Steps whole frames until the time is reached, so it may overshoot by less than one frame.
    // The microsecond of slack prevents an extra frame when the summed steps fall short by
    // rounding: 0.05 s at 1/60 s should take three steps, not four. Zero runs none.
    void Seconds(double s) {
        const double until = engine->GetClock().time + s - 1e-6;
        while (engine->GetClock().time < until)
            engine->Step(dt);
    }
    static bl::Vec2 Centre(const bl::RectTransform& rt) {
        const bl::Vec3 p = rt.Position();
        return {p.x, p.y};
    }

    // The frame time of Frames and Seconds (a test with timing edges picks a
    // duration that sums exactly).
    float dt = Dt;
    std::unique_ptr<bl::Engine> engine;
    bl::UISystem* ui = nullptr;
    bl::GameObject* root = nullptr;
    bl::Canvas* canvas = nullptr;
    // Stays null until AddGamePlay is called, so a test that touches the controller must add it
    // first.
    GamePlay* game = nullptr;
    std::filesystem::path m_dir;
    // Read when the fixture is constructed, before SetUp changes the asset root, so TearDown can
    // put the earlier value back.
    std::filesystem::path m_savedAssets = bl::Paths::AssetRoot();
};

} // namespace hudtest
