// The real "Main" scene in process, driven by injected touches: what a player's
// fingers do reaches the game controller through the UI, and a revive puts the
// player back on the road.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "App.h"
#include "engine/anim/Animator.h"
#include "engine/camera/CameraBrain.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/spline/Spline.h"
#include "engine/store/PersistentStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenSpace.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/vehicle/VehicleController.h"
#include "game/core/Game.h"
#include "game/core/GamePlay.h"
#include "game/core/Level.h"
#include "game/core/User.h"
#include "game/driving/Bus.h"
#include "game/driving/BusCamera.h"
#include "game/driving/GameScreen.h"
#include "game/driving/GuideScreen.h"
#include "game/screens/FailScreen.h"
#include "game/screens/UIManager.h"
#include "support/GameSession.h"

using namespace bl;

namespace {

// Plays the Main scene inside the test process: SetUp loads it, the tests inject pointer events
// and step the engine by hand at 1/60 s, then they read the outcome from the scene's GamePlay and
// GameScreen objects. The tests step the engine after injecting an event and before checking its
// effect. Presses do not count until the start button has been tapped and the screen reports the
// engine as started, so tests that drive call StartEngine first.
constexpr int kWheelFinger = 1;
constexpr int kOtherFinger = 2;

class GameLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() / ("busline-loop-" + std::to_string(::getpid()));
        gametest::FreshGame(m_dir);
        gametest::AddGameSystems(engine);
        game = gametest::StartMain(engine);
        ASSERT_NE(game, nullptr) << "the Main scene loads and its level gets ready";
        hud = UIManager::Instance()->GameScreen.Get();
        ASSERT_NE(hud, nullptr);
    }
    void TearDown() override { gametest::EndGame(m_dir); }

    template <class F> bool StepUntil(F done, double seconds) {
        return gametest::StepUntil(engine, done, seconds);
    }
    static Vec2 PixelsOf(GameObject* go) {
        return UiScreenToPointer(static_cast<RectTransform*>(go->transform())->WorldBounds().Center());
    }
    GameObject* ButtonFor(const char* method) {
        for (Button* b : UIManager::Instance()->gameObject()->GetComponentsInChildren<Button>())
            for (const auto& a : b->OnClickActions)
                if (a.Method == method) return b->gameObject();
        return nullptr;
    }
    void Tap(int finger, const Vec2& px) {
        Input::InjectPointerDown(finger, px.x, px.y);
        engine.Step(1.0f / 60.0f);
        Input::InjectPointerUp(finger, px.x, px.y);
        engine.Step(1.0f / 60.0f);
    }
    // Taps to start and waits until presses count.
    void StartEngine() {
        GameObject* tap = ButtonFor("GuideScreen.OnClickTapToStart");
        ASSERT_NE(tap, nullptr);
        Tap(kOtherFinger, PixelsOf(tap));
        ASSERT_TRUE(StepUntil([&] { return hud->EngineStarted(); }, 5));
    }
    Vec2 WheelRingPixels() {
        const Vec3 c = hud->SteeringWheelRectTransform->Position();
        return UiScreenToPointer(Vec2(c.x, c.y + 0.6f * hud->SteeringWheelRadius));
    }

    Engine engine;
    // Both pointers are borrowed from the loaded scene and are not valid after EndGame.
    GamePlay* game = nullptr;
    GameScreen* hud = nullptr;
    std::filesystem::path m_dir;
};

TEST_F(GameLoopTest, ASecondFingerUsesTheHudWithoutReleasingTheWheel) {
    StartEngine();
    const Vec2 ring = WheelRingPixels();
    Input::InjectPointerDown(kWheelFinger, ring.x, ring.y);
    engine.Step(1.0f / 60.0f);
    ASSERT_TRUE(game->IsHolding());
    EXPECT_TRUE(game->IsHoldingWheel());

    // The view button with another finger.
    GameObject* view = ButtonFor("GameScreen.OnClickChangeView");
    ASSERT_NE(view, nullptr);
    Tap(kOtherFinger, PixelsOf(view));
    EXPECT_EQ(game->BusView, BusView::Cab);
    EXPECT_TRUE(game->IsHolding());

    // A second finger on the open road (the touch pad) neither takes nor drops the wheel.
    Tap(kOtherFinger, {640, 260});
    EXPECT_TRUE(game->IsHolding());

    // Only now does the wheel's own finger lift, and that must end the hold the other finger's
    // taps left alone.
    Input::InjectPointerUp(kWheelFinger, ring.x, ring.y);
    engine.Step(1.0f / 60.0f);
    EXPECT_FALSE(game->IsHolding());
    EXPECT_FALSE(game->IsHoldingWheel());
}

TEST_F(GameLoopTest, PressesBeforeTheEngineStartsDoNotDrive) {
    // The same press holds the wheel in the test above; here StartEngine has not run, so it must
    // be ignored.
    const Vec2 ring = WheelRingPixels();
    Input::InjectPointerDown(kWheelFinger, ring.x, ring.y);
    engine.Step(1.0f / 60.0f);
    EXPECT_FALSE(game->IsHolding());
    Input::InjectPointerUp(kWheelFinger, ring.x, ring.y);
    engine.Step(1.0f / 60.0f);
}

// Backing up, the speedometer reads how fast, never a minus sign.
TEST_F(GameLoopTest, TheSpeedometerShowsTheSpeedWithoutASignInReverse) {
    StartEngine();
    ASSERT_NE(hud->Gear, nullptr);
    Tap(kOtherFinger, PixelsOf(hud->Gear->gameObject()));
    ASSERT_FALSE(game->IsGearD());
    const Vec2 ring = WheelRingPixels();
    Input::InjectPointerDown(kWheelFinger, ring.x, ring.y);
    ASSERT_TRUE(StepUntil([&] { return game->Bus->Vehicle->SpeedKmh() < -4.f; }, 5)) << "the bus backs up";
    engine.Step(1.0f / 60.0f);
    const float kmh = game->Bus->Vehicle->SpeedKmh();
    ASSERT_LT(kmh, 0.f);
    EXPECT_EQ(hud->SpeedText->Content, std::to_string(int(-kmh)));
    Input::InjectPointerUp(kWheelFinger, ring.x, ring.y);
    engine.Step(1.0f / 60.0f);
}

// The next level opens on its bus: no blend from where the camera last was (in
// the world before), which would fly across unrelated places first.
TEST_F(GameLoopTest, TheNextLevelOpensOnTheBusWithoutAFlyOver) {
    StartEngine();
    const Vec3 before = game->Bus->transform()->Position();
    // As after a win: the door view of this bus is live when the next level loads.
    game->Bus->BusCamera->SetRightDoorCam();
    StepUntil([] { return false; }, 1.5);
    GGame::Game::User().SetLevelNum(2);
    game->Play(2);
    GameObject* loading = UIManager::Instance()->LoadingScreen.Get();
    ASSERT_NE(loading, nullptr);
    ASSERT_TRUE(StepUntil([&] { return loading->ActiveInHierarchy(); }, 1));
    ASSERT_TRUE(StepUntil([&] { return game->Bus && !loading->ActiveInHierarchy(); }, 20));
    ASSERT_EQ(game->CurrentLevel(), 2);
    ASSERT_GT(glm::length(game->Bus->transform()->Position() - before), 30.f) << "somewhere else";
    auto* brain = game->GameCamera->gameObject()->GetComponent<CameraBrain>();
    ASSERT_NE(brain, nullptr);
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        const Vec3 cam = brain->transform()->Position();
        const Vec3 toBus = glm::normalize(game->Bus->transform()->Position() - cam);
        EXPECT_GT(glm::dot(brain->transform()->Forward(), toBus), 0.9f) << "the bus is in view";
        EXPECT_LT(glm::length(cam - game->Bus->transform()->Position()), 30.f);
        engine.Step(1.0f / 60.0f);
    }
}

TEST_F(GameLoopTest, AReviveResumesPlayOnTheRoute) {
    StartEngine();
    Bus* bus = game->Bus.Get();
    ASSERT_NE(bus, nullptr);
    // Over the edge of the world: the fall zone takes the hearts.
    bus->transform()->SetPosition({900, 5, 900});
    ASSERT_TRUE(StepUntil([&] { return FailScreen::Instance() != nullptr; }, 15));
    EXPECT_EQ(game->GameState, GameState::Result);
    EXPECT_EQ(game->Heart(), 0);

    game->Revive();
    // A single step is all the revive gets to restore state and hearts and to swap the screens.
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(game->GameState, GameState::Gaming);
    EXPECT_EQ(game->Heart(), 3);
    EXPECT_EQ(FailScreen::Instance(), nullptr);
    EXPECT_TRUE(hud->gameObject()->ActiveInHierarchy());
    // Upright, at rest, on the route (its start: the bus had not got far).
    engine.Run(60);
    const Vec3 p = bus->transform()->Position();
    const Vec3 start = game->Level->StartPos->Position();
    // Height is left out of the distance; a bus still near (900, 900) would be far beyond 6 units.
    EXPECT_LT(std::hypot(p.x - start.x, p.z - start.z), 6.f);
    // An up vector with y above 0.95 means a tilt of less than about 18 degrees.
    EXPECT_GT(bus->transform()->Up().y, 0.95f);
    EXPECT_EQ(game->GameState, GameState::Gaming);
    EXPECT_EQ(game->Heart(), 3);
}

TEST_F(GameLoopTest, AReviveGoesBackToTheSamePointHoweverTheAttemptWasReached) {
    // The game notes a few times a second how far along the route the bus got. The same
    // attempt played twice, started four frames apart: the bus stays far along the route
    // for four frames, then goes over the edge and is revived. Both revives put it in
    // the same place, whichever frames the noting falls on.
    Vec3 revived[2];
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ASSERT_TRUE(StepUntil([&] { return Time::FrameCount() % 8 == std::uint64_t(run * 4); }, 1));
        game->Restart();
        ASSERT_TRUE(StepUntil([&] { return game->IsStageReady(); }, 10));
        StartEngine();
        Bus* bus = game->Bus.Get();
        ASSERT_NE(bus, nullptr);
        Spline* route = game->Level->Spline.Get();
        bus->transform()->SetPosition(route->EvaluatePositionAtDistance(route->Length() / 2) + Vec3(0, 1, 0));
        engine.Run(4);
        bus->transform()->SetPosition({900, 5, 900});
        ASSERT_TRUE(StepUntil([&] { return FailScreen::Instance() != nullptr; }, 15));
        game->Revive();
        engine.Step(1.0f / 60.0f);
        revived[run] = bus->transform()->Position();
    }
    EXPECT_EQ(revived[0], revived[1]);
}

} // namespace
