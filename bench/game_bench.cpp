// The game layer's cost, headless: a level of the real "Main" scene with the bus
// driven by the autopilot (HUD, wheel, cameras, the game controller, the bus), side
// by side with the engine's Sandbox frame of the same world (bus, camera, minimap,
// traffic, no game code) and with one tick of the level's bodies on a bare physics
// world (the ratio is what the engine and the game cost on top of the physics).
// Levels 1, 9, 14 and 22 stand for the worlds (9 is in the old town, the world with
// the most renderers). The ratios come first, then the real-time factor of a whole
// headless run of each level (boot, loading, the drive to the result), then heap
// allocations per steady driving frame and the work a level reset does outside its
// designed waits.
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "BareWorld.h"

#include "App.h"
#include "demos/Sandbox.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PersistentStore.h"
#include "engine/ui/UISystem.h"
#include "engine/vehicle/VehicleController.h"
#include "game/autopilot/Autopilot.h"
#include "game/core/Game.h"
#include "game/core/GamePlay.h"
#include "game/driving/Bus.h"
#include "game/driving/GameScreen.h"
#include "game/screens/UIManager.h"
#include "support/AllocationCounter.h"
#include "support/GameSession.h"

namespace {

using namespace bl;
using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60.0f;

// The game as the app runs it, with the autopilot driving level 1.
struct Game {
    std::unique_ptr<Engine> engine;

    bool Open(int level = 1) {
        PersistentStore::SetCurrent(PersistentStore::InMemory());
        PersistentStore::Current().SetInt("LevelNum", level);
        GGame::Game::Reset();
        GamePlay::SeedFromClock = false;
        engine = gametest::FreshEngine();
        if (!SceneManager::LoadSceneNow("Main").Ok()) return false;
        GameObject::Create("Autopilot")->AddComponent<Autopilot>();
        return Settle();
    }
    bool Driving() const { return gametest::Driving(); }
    // Steps until the bus is being driven again (after a start, a reset or a win),
    // and a little more so the drive is under way.
    bool Settle() {
        for (int i = 0; i < 60 * 60 && !Driving(); ++i)
            engine->Step(kDt);
        engine->Run(90, kDt);
        return Driving();
    }
};

struct SandboxRun {
    std::unique_ptr<Engine> engine;
    bool Open() {
        engine = gametest::FreshEngine();
        if (!SceneManager::LoadSceneNow(kSandboxScene).Ok()) return false;
        engine->Run(30, kDt);
        Input::InjectKeyDown(Key::W);
        engine->Run(90, kDt);
        return true;
    }
};

// The game level's frame and, in the same run, one tick of its bodies on a bare
// world, timed in alternating rounds; the ratio of the two is the figure to watch
// (machine load cancels out). An attempt that ends is started again on the same
// level, so every frame is of the level whose bodies the bare world holds.
void BM_GameLevelFrame(benchmark::State& state) {
    Game game;
    if (!game.Open(int(state.range(0))))
        return state.SkipWithError("the game did not reach a drivable level");
    GamePlay* g = GamePlay::Instance();
    VehicleController* vehicle = g && g->Bus ? g->Bus->Vehicle.Get() : nullptr;
    if (!vehicle) return state.SkipWithError("no bus");
    bench::BareWorld bare;
    bare.CopyFrom(*vehicle);
    bench::PairedRatio paired;
    constexpr int kRound = 100;
    double roundSeconds = 0;
    int inRound = 0;
    long visibilityChanges = 0;
    for (auto _ : state) {
        if (!game.Driving()) { // the attempt ended: the same level again, not the next one
            state.PauseTiming();
            game.engine.reset();
            if (!game.Open(int(state.range(0)))) return state.SkipWithError("the level did not restart");
            state.ResumeTiming();
        }
        const auto t0 = Clock::now();
        game.engine->Step(kDt);
        roundSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        visibilityChanges += game.engine->System<RenderSystem>().LastVisibilityChanges();
        if (++inRound == kRound) {
            state.PauseTiming();
            paired.Add(roundSeconds / kRound, bare.TimeTicks(kRound));
            roundSeconds = 0;
            inRound = 0;
            state.ResumeTiming();
        }
    }
    state.counters["frame_us"] = paired.FrameSeconds() * 1e6;
    state.counters["bare_tick_us"] = paired.TickSeconds() * 1e6;
    state.counters["ratio"] = paired.Ratio();
    state.counters["renderers"] = double(Renderer::LiveRenderers().size());
    state.counters["colliders"] = double(bare.colliders);
    // Renderers coming into or going out of view per frame, of those the headless step
    // tracks (the renderers of objects that listen for visibility).
    state.counters["vis_changes"] = double(visibilityChanges) / double(state.iterations());
}

// A whole headless attempt of one level as `busline --headless --autopilot --attempts 1
// --level N` plays it: a fresh engine, the "Main" scene, the start screen, the world's
// loading and the drive until the autopilot has seen the result. The figure is game
// time over wall time, the median of the runs (each iteration is one run).
void BM_GameLevelRealTime(benchmark::State& state) {
    const int level = int(state.range(0));
    std::vector<double> factors;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        PersistentStore::SetCurrent(PersistentStore::InMemory());
        PersistentStore::Current().SetInt("LevelNum", level);
        GGame::Game::Reset();
        GamePlay::SeedFromClock = false;
        auto engine = gametest::FreshEngine();
        if (!SceneManager::LoadSceneNow("Main").Ok()) return state.SkipWithError("no Main scene");
        auto* pilot = GameObject::Create("Autopilot")->AddComponent<Autopilot>();
        pilot->Attempts = 1;
        long frames = 0;
        for (; !pilot->Done() && frames < 60L * 600; ++frames)
            engine->Step(kDt);
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!pilot->Done()) return state.SkipWithError("the attempt did not end in 10 minutes of game time");
        factors.push_back(double(frames) * kDt / wall);
        // The first run loads every asset from disk, as a fresh process does; later
        // runs find them cached, as a restart of the level does.
        if (factors.size() == 1) state.counters["cold_realtime_x"] = factors[0];
        state.counters["game_s"] = double(frames) * kDt;
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    std::nth_element(factors.begin(), factors.begin() + long(factors.size() / 2), factors.end());
    state.counters["realtime_x"] = factors.empty() ? 0.0 : factors[factors.size() / 2];
}

void BM_SandboxFrame(benchmark::State& state) {
    SandboxRun run;
    if (!run.Open()) return state.SkipWithError("the Sandbox did not load");
    for (auto _ : state)
        run.engine->Step(kDt);
}

// Heap allocations over 600 steady driving frames (the goal is none), once the
// attempt's one-time work (hints appearing, first use of meshes) is behind it.
void BM_GameAllocationsPerFrame(benchmark::State& state) {
    Game game;
    if (!game.Open()) return state.SkipWithError("the game did not reach a drivable level");
    game.engine->Run(8 * 60, kDt);
    long allocations = 0, frames = 0;
    for (auto _ : state) {
        if (!game.Driving()) game.Settle();
        test::AllocationCounter counter;
        for (int i = 0; i < 600 && game.Driving(); ++i, ++frames)
            game.engine->Step(kDt);
        allocations += counter.Stop();
    }
    state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0.0;
}

// A level reset (the HUD's reset button) until the level is playable again, minus
// what the same number of steady frames costs: the reset's own work (world unload
// and load, level and bus creation, HUD and hints set-up).
void BM_LevelResetWork(benchmark::State& state) {
    Game game;
    if (!game.Open()) return state.SkipWithError("the game did not reach a drivable level");
    auto steady = [&] {
        const auto t0 = Clock::now();
        for (int i = 0; i < 120; ++i)
            game.engine->Step(kDt);
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / 120.0;
    };
    double workMs = 0, worstMs = 0;
    long resets = 0;
    for (auto _ : state) {
        const double frameMs = steady();
        GamePlay* g = GamePlay::Instance();
        const auto t0 = Clock::now();
        g->ResetGame(false);
        g->EnterGameState();
        int frames = 0;
        while (!g->IsStageReady() && frames < 600) {
            game.engine->Step(kDt);
            ++frames;
        }
        const double ms =
            std::chrono::duration<double, std::milli>(Clock::now() - t0).count() - frames * frameMs;
        workMs += std::max(0.0, ms);
        worstMs = std::max(worstMs, ms);
        ++resets;
        state.PauseTiming();
        game.Settle();
        state.ResumeTiming();
    }
    state.counters["reset_work_ms"] = resets ? workMs / double(resets) : 0.0;
    state.counters["reset_work_worst_ms"] = worstMs;
}

// The ratio lines first: they are the figures to compare across changes.
BENCHMARK(BM_GameLevelFrame)
    ->Arg(1)
    ->Arg(9)
    ->Arg(14)
    ->Arg(22)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000);
BENCHMARK(BM_GameLevelRealTime)
    ->Arg(1)
    ->Arg(9)
    ->Arg(14)
    ->Arg(22)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_SandboxFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_GameAllocationsPerFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelResetWork)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
