// A steady driving frame touches no heap, counted for every allocator (malloc,
// calloc, realloc, aligned and array new, Bullet's default allocator): the real
// Sandbox with the bus driving up the main street and traffic coming and going
// around it, and a real game level with the autopilot at the wheel, 1,000 frames
// each once warm.
//
// Bullet's own blocks come from the physics pool (engine/physics/BulletAllocator):
// a compound pair's ~540-byte stack is recycled, and the smallest classes are
// reserved before the first step.
#include <gtest/gtest.h>

#include <memory>

#include "App.h"
#include "demos/Sandbox.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PersistentStore.h"
#include "engine/traffic/TrafficController.h"
#include "engine/ui/UISystem.h"
#include "engine/vehicle/VehicleController.h"
#include "game/autopilot/Autopilot.h"
#include "game/core/Game.h"
#include "game/core/GamePlay.h"
#include "game/driving/GameScreen.h"
#include "game/screens/UIManager.h"
#include "support/AllocationCounter.h"
#include "support/GameSession.h"

using namespace bl;

namespace {

constexpr float kDt = 1.f / 60.f;
constexpr int kFrames = 1000;

// Counts the traffic cars switched on or off between two frames.
struct TrafficWatch {
    TrafficController* traffic = nullptr;
    int last = -1;
    int changes = 0;
    void Sample() {
        if (!traffic) return;
        const int n = traffic->ActiveVehicleCount();
        if (last >= 0 && n != last) ++changes;
        last = n;
    }
};

TEST(SteadyFrameAlloc, SandboxDrivingWithTrafficComingAndGoing) {
    auto engine = gametest::FreshEngine();
    RegisterSandboxScene();
    ASSERT_TRUE(SceneManager::LoadSceneNow(kSandboxScene).Ok());
    auto* bus = GameObject::FindObjectOfType<VehicleController>();
    auto* traffic = GameObject::FindObjectOfType<TrafficController>();
    ASSERT_TRUE(bus && traffic);
    ASSERT_GE(traffic->Vehicles.size(), 2u);
    // A circle that the car at the top of the main street enters as the bus drives
    // up the street and leaves when the bus is put back on the start line.
    traffic->Radius = 150;
    traffic->RadiusMargin = 3;
    const Vec3 start = bus->transform()->Position();
    const Quat startRot = bus->transform()->Rotation();
    auto reset = [&] {
        bus->transform()->SetPosition(start);
        bus->transform()->SetRotation(startRot);
        if (auto* sim = bus->Sim()) sim->Teleport(start, startRot);
    };
    Input::InjectKeyDown(Key::W);
    // Warm-up: two full laps, so every car has left and come back once.
    for (int i = 0; i < 2 * 600; ++i) {
        engine->Step(kDt);
        if ((i + 1) % 600 == 0) reset();
    }
    TrafficWatch watch{traffic};
    test::AllocationCounter counter;
    for (int i = 0; i < kFrames; ++i) {
        engine->Step(kDt);
        watch.Sample();
        if ((i + 1) % 600 == 0) reset();
    }
    const long allocations = counter.StopAll();
    EXPECT_GE(watch.changes, 2) << "traffic must come and go while counting";
    EXPECT_EQ(allocations, 0) << "heap allocations over " << kFrames << " driving frames";
    engine.reset();
    SceneManager::Reset();
}

TEST(SteadyFrameAlloc, GameLevelDrivenByTheAutopilot) {
    PersistentStore::SetCurrent(PersistentStore::InMemory());
    // The long cross-town route: 1,000 frames of driving fit in one attempt.
    PersistentStore::Current().SetInt("LevelNum", 12);
    GGame::Game::Reset();
    GamePlay::SeedFromClock = false;
    auto engine = gametest::FreshEngine();
    ASSERT_TRUE(SceneManager::LoadSceneNow("Main").Ok());
    GameObject::Create("Autopilot")->AddComponent<Autopilot>();
    for (int i = 0; i < 60 * 60 && !gametest::Driving(); ++i)
        engine->Step(kDt);
    ASSERT_TRUE(gametest::Driving());
    // Warm-up: hints, first uses of meshes and sounds, the first cars in range.
    for (int i = 0; i < 8 * 60 && gametest::Driving(); ++i)
        engine->Step(kDt);
    ASSERT_TRUE(gametest::Driving()) << "the level ended during the warm-up";
    TrafficWatch watch{GameObject::FindObjectOfType<TrafficController>()};
    test::AllocationCounter counter;
    int frames = 0;
    for (; frames < kFrames && gametest::Driving(); ++frames) {
        engine->Step(kDt);
        watch.Sample();
    }
    const long allocations = counter.StopAll();
    EXPECT_EQ(frames, kFrames) << "the attempt ended before " << kFrames << " frames";
    EXPECT_EQ(allocations, 0) << "heap allocations over " << frames << " driving frames";
    engine.reset();
    SceneManager::Reset();
}

} // namespace
