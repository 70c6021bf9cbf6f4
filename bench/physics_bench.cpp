// Cost of one physics tick (1/60 s) of a flat level with the bus driving through it.
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/physics/PhysicsWorld.h"
#include "engine/vehicle/VehicleSim.h"

namespace {

using namespace bl;

// A flat 2 km ground, `props` static boxes along the road (kerbs, houses, signs)
// and a few triggers (checkpoints), like a level's world scene.
struct FlatLevel {
    PhysicsWorld world;
    std::unique_ptr<VehicleSim> bus;

    explicit FlatLevel(int props) {
        ColliderDesc ground;
        ground.HalfExtents = {1000, 1, 1000};
        ground.Center = {0, -1, 0};
        world.AddCollider({}, ground);
        for (int i = 0; i < props; ++i) {
            ColliderDesc box;
            box.HalfExtents = {2, 3, 2};
            box.Center = {(i % 2 ? 12.0f : -12.0f), 3, -200.0f + i * 4.0f};
            world.AddCollider({}, box);
        }
        for (int i = 0; i < 10; ++i) {
            ColliderDesc trigger;
            trigger.IsTrigger = true;
            trigger.HalfExtents = {6, 2, 1};
            trigger.Center = {0, 2, i * 60.0f};
            world.AddCollider({}, trigger);
        }
        bus = std::make_unique<VehicleSim>(world, VehicleSettings{}, glm::vec3(0, 1.05f, 0), glm::quat(1, 0, 0, 0));
        for (int i = 0; i < 60; ++i) world.Step();
        bus->SetTopSpeed(50);
        bus->Input.Throttle = 1;
    }
};

void BM_PhysicsStepFlatLevelWithBus(benchmark::State& state) {
    FlatLevel level(static_cast<int>(state.range(0)));
    int tick = 0;
    for (auto _ : state) {
        // Gentle slalom so the wheels, friction and trigger passes all do work.
        level.bus->Input.Steer = ((tick / 120) % 2) ? 0.2f : -0.2f;
        level.world.Step();
        ++tick;
        // Back to the start before the road ends, so every tick is a driving tick.
        if (tick % 1800 == 0) {
            state.PauseTiming();
            level.bus->Teleport({0, 1.05f, 0}, glm::quat(1, 0, 0, 0));
            state.ResumeTiming();
        }
    }
    state.counters["speed_kmh"] = level.bus->SpeedKmh();
    state.counters["wheels_down"] = level.bus->WheelsOnGround();
}
BENCHMARK(BM_PhysicsStepFlatLevelWithBus)->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_RaycastDownOnLevel(benchmark::State& state) {
    FlatLevel level(200);
    RayHit hit;
    float x = 0;
    for (auto _ : state) {
        x = x > 10 ? -10 : x + 0.1f;
        benchmark::DoNotOptimize(level.world.Raycast({x, 20, 0}, {0, -1, 0}, 100, hit));
    }
}
BENCHMARK(BM_RaycastDownOnLevel)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
