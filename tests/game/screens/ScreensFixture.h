/*
 * Builds an engine with a fixed-size UI and no window for each test, and gives the tests helpers
 * to create screens, step time, tap and read labels. SetUp clears the process-wide state (input,
 * scenes, store, game) before it creates any object, and TearDown clears it again, so one test
 * does not leak into the next. The helpers advance time through Frame in steps of 1/60 s, so a
 * wait is a number of frames and does not depend on the machine. Derived fixtures call the base
 * SetUp first and the base TearDown last.
 */
#pragma once
// A headless engine with the game's canvas (1280x720 design size), its Popup and
// Top layers and a screen manager holding the shipped screen templates; a fresh
// in-memory profile. The game controller is created on request: its first frame
// opens an attempt that stops early for want of a world, which is all the screens
// need from it.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/content/EngineComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneFormat.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PersistentStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/core/Game.h"
#include "game/core/GameCoreComponents.h"
#include "game/core/GamePlay.h"
#include "game/core/User.h"
#include "game/screens/ScreensComponents.h"
#include "game/screens/UIManager.h"

namespace screens_test {

class ScreensFixture : public ::testing::Test {
protected:
    static constexpr int W = 1280, H = 720;
    static constexpr float Dt = 1.0f / 60.0f;

    void SetUp() override {
        // The initialiser of a function-local static runs once per process, so the shared registry
        // is filled by the first test only, however many tests follow.
        static const bool registered = [] {
            auto& r = bl::ComponentRegistry::Get();
            bl::RegisterEngineComponents(r);
            RegisterGameCoreComponents(r);
            RegisterScreensComponents(r);
            return true;
        }();
        (void)registered;
        bl::Input::Reset();
        bl::SceneManager::Reset();
        // The empty store is put in place before the game is reset, so the profile read afterwards
        // starts from defaults and not from an earlier test's values.
        bl::PersistentStore::SetCurrent(bl::PersistentStore::InMemory());
        GGame::Game::Reset();
        // Without a seed from the clock, a run does not vary with the time of day.
        GamePlay::SeedFromClock = false;
        engine.System<bl::InputSystem>();
        ui = &engine.System<bl::UISystem>();
        // There is no window to take a size from, so the UI is told one.
        ui->SetScreenSizeOverride(W, H);
        engine.SetActiveScene(engine.CreateScene("Main"));

        bl::GameObject* root = bl::GameObject::Create("UIRoot");
        root->AddComponent<bl::RectTransform>();
        canvas = root->AddComponent<bl::Canvas>();
        canvas->ReferenceResolution = {float(W), float(H)};
        canvas->MatchWidthOrHeight = 1;
        popup = Layer("Popup", root);
        top = Layer("Top", root);
        manager = root->AddComponent<UIManager>();
        manager->Popup = popup;
        manager->Top = top;
        manager->SuccScreenPrefab = bl::Resources::Load<bl::Template>("UI/SuccScreen");
        manager->FailureScreenPrefab = bl::Resources::Load<bl::Template>("UI/FailScreen");
        manager->ReviveScreenPrefab = bl::Resources::Load<bl::Template>("UI/ReviveScreen");
        manager->PausedScreenPrefab = bl::Resources::Load<bl::Template>("UI/PausedScreen");
        // A failed assertion returns from this SetUp only. A derived SetUp still carries on, but
        // gtest then leaves out the test body.
        ASSERT_TRUE(manager->SuccScreenPrefab && manager->FailureScreenPrefab && manager->PausedScreenPrefab);
        // Gives the layers their rectangles now, before the first frame.
        ui->LayoutNow();
    }
    void TearDown() override {
        // The time scale is global: a test that ends paused would otherwise freeze the next one.
        bl::Time::SetTimeScale(1);
        bl::Input::Reset();
        bl::SceneManager::Reset();
        GGame::Game::Reset();
        bl::PersistentStore::SetCurrent(nullptr);
    }

    bl::RectTransform* Layer(const std::string& name, bl::GameObject* parent) {
        auto* rt = bl::GameObject::Create(name, parent->transform())->AddComponent<bl::RectTransform>();
        // Anchors on the parent's opposite corners and no extra size make the layer fill its
        // parent, whatever size that has.
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({1, 1});
        rt->SetSizeDelta({0, 0});
        return rt;
    }

    // The controller after its first frame: Gaming at the profile's level.
    GamePlay* StartGame() {
        game = bl::GameObject::Create("GamePlay")->AddComponent<GamePlay>();
        Frame();
        return game;
    }

    // A template instance under `parent` (the canvas when null).
    bl::GameObject* Instantiate(const std::string& path, bl::Transform* parent = nullptr) {
        auto t = bl::Resources::Load<bl::Template>(path);
        // EXPECT only records the failure, so the null check below is still needed to leave early.
        EXPECT_TRUE(t) << path;
        if (!t) return nullptr;
        bl::LoadResult result;
        bl::GameObject* go = bl::SceneFormat::Instantiate(*t, parent ? parent : canvas->transform(), &result);
        // Load problems fail the test but the object is returned all the same, so the caller's
        // later checks still run.
        EXPECT_TRUE(result.Ok()) << result.ToString();
        return go;
    }

    void Frame() { engine.Step(Dt); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Game time since the engine started, seconds.
    double Now() { return engine.GetClock().time; }
    void RunUntil(double time) {
        // The small tolerance absorbs rounding in the summed steps. A clock at 2.4999999 counts as
        // having reached 2.5 and does not cost an extra frame.
        while (Now() < time - 1e-6)
            Frame();
    }

    // Presses and releases the pointer on the centre of `go`'s rectangle.
    void Tap(bl::GameObject* go) {
        auto* rt = dynamic_cast<bl::RectTransform*>(go->transform());
        ASSERT_TRUE(rt) << go->name;
        TapAt(rt->WorldBounds().Center());
    }
    // `p` in UI screen pixels (origin bottom-left).
    void TapAt(bl::Vec2 p) {
        // Input counts y from the top, so it is flipped here: y = 700 in UI space goes in as 20.
        // The frame between press and release lets the UI see them as two events, so one tap costs
        // two frames.
        bl::Input::InjectPointerDown(1, p.x, float(H) - p.y);
        Frame();
        bl::Input::InjectPointerUp(1, p.x, float(H) - p.y);
        Frame();
    }

    // Accepts a null `go`. A path that is not found fails the test and gives null, which callers
    // have to check before use.
    static bl::GameObject* Child(bl::GameObject* go, const std::string& path) {
        bl::Transform* t = go ? go->transform()->Find(path) : nullptr;
        EXPECT_TRUE(t) << path;
        return t ? t->gameObject() : nullptr;
    }
    static std::string TextOf(bl::GameObject* go, const std::string& path) {
        bl::GameObject* c = Child(go, path);
        auto* text = c ? c->GetComponent<bl::Text>() : nullptr;
        // The placeholder makes a comparison fail with a readable message where a null pointer
        // would crash.
        return text ? text->Content : "<no text>";
    }
    // A misspelt path cannot pass for a hidden element: Child has already recorded a failure by
    // the time this returns false.
    static bool Shown(bl::GameObject* go, const std::string& path) {
        bl::GameObject* c = Child(go, path);
        return c && c->ActiveInHierarchy();
    }

    bl::Engine engine;
    // These are plain pointers to objects that live in the engine. They are filled by SetUp,
    // except `game`, which stays null until StartGame is called.
    bl::UISystem* ui = nullptr;
    bl::Canvas* canvas = nullptr;
    bl::RectTransform* popup = nullptr;
    bl::RectTransform* top = nullptr;
    UIManager* manager = nullptr;
    GamePlay* game = nullptr;
};

} // namespace screens_test
