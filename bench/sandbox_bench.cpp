// Headless frame cost of the drivable sandbox (the sample town, level and bus with
// the keyboard driver, follow camera, minimap, UI, traffic) against the physics of
// the same bodies stepped alone on a bare PhysicsWorld (Bullet plus the raycast
// vehicle, no objects, components or rendering). Their ratio is what the engine
// costs on top of the physics. Both drive the bus up the main street at full
// throttle and put it back on the start line every 10 s.
#include <cstdio>
#include <memory>
#include <vector>

#include <chrono>

#include <benchmark/benchmark.h>

#include "BareWorld.h"

#include "App.h"
#include "demos/Sandbox.h"
#include "engine/audio/AudioComponents.h"
#include "engine/camera/CameraSystem.h"
#include "engine/content/ContentComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/minimap/MiniMap.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/spline/PathMesh.h"
#include "engine/spline/SplineComponents.h"
#include "engine/traffic/TrafficController.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UISystem.h"
#include "engine/vehicle/OnScreenControls.h"
#include "engine/vehicle/VehicleComponents.h"
#include "engine/vehicle/VehicleController.h"

namespace {

using namespace bl;

constexpr int kResetFrames = 600;

// Every component the game registers: the worlds also hold game components (route
// arrows, walkers), which a scene of unknown types would refuse.
void RegisterOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterAllComponents();
}

struct Sandbox {
    std::unique_ptr<Engine> engine;
    VehicleController* bus = nullptr;
    Vec3 startPos{0};
    Quat startRot{1, 0, 0, 0};

    bool Open() {
        RegisterOnce();
        Paths::SetAssetRoot(BUSLINE_BUILD_ASSETS);
        Resources::ClearCache();
        SceneManager::Reset();
        Input::Reset();
        engine = std::make_unique<Engine>();
        engine->System<InputSystem>();
        engine->System<RenderSystem>().SetScreenSize(1280, 720);
        engine->System<UISystem>();
        RegisterSandboxScene();
        if (auto loaded = SceneManager::LoadSceneNow(kSandboxScene); !loaded.Ok()) {
            std::fprintf(stderr, "Sandbox did not load: %s\n", loaded.ToString().c_str());
            return false;
        }
        bus = GameObject::FindObjectOfType<VehicleController>();
        if (!bus) return false;
        startPos = bus->transform()->Position();
        startRot = bus->transform()->Rotation();
        engine->Run(30);
        Input::InjectKeyDown(Key::W);
        return true;
    }
    void Reset() {
        bus->transform()->SetPosition(startPos);
        bus->transform()->SetRotation(startRot);
        if (auto* sim = bus->Sim()) sim->Teleport(startPos, startRot);
    }
};

Sandbox& SharedSandbox() {
    static Sandbox s;
    static bool ok = s.Open();
    if (!ok) std::abort();
    return s;
}

bench::BareWorld& SharedBareWorld() {
    static bench::BareWorld bare;
    static bool built = (bare.CopyFrom(*SharedSandbox().bus), true);
    (void)built;
    return bare;
}

// Frames of the sandbox and ticks of the bare world in alternating rounds of 200.
void TimePaired(benchmark::State& state, Sandbox& s) {
    bench::BareWorld& bare = SharedBareWorld();
    bench::PairedRatio paired;
    constexpr int kRound = 200;
    int frame = 0, inRound = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        s.engine->Step(1.f / 60.f);
        if (++frame % kResetFrames == 0) s.Reset();
        if (++inRound == kRound) {
            const double frameSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / kRound;
            state.PauseTiming();
            paired.Add(frameSeconds, bare.TimeTicks(kRound));
            state.ResumeTiming();
            inRound = 0;
            t0 = std::chrono::steady_clock::now();
        }
    }
    state.counters["ratio"] = paired.Ratio();
    state.counters["frame_us"] = paired.FrameSeconds() * 1e6;
    state.counters["bare_tick_us"] = paired.TickSeconds() * 1e6;
}

void BM_SandboxFrame(benchmark::State& state) {
    Sandbox& s = SharedSandbox();
    TimePaired(state, s);
    state.counters["renderers"] = double(Renderer::LiveRenderers().size());
    state.SetLabel("one 1/60 s frame, headless");
}
BENCHMARK(BM_SandboxFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The same frame with every renderer switched off: what the object model, behaviours,
// physics sync, cameras and UI cost without the render step's culling and sorting.
void BM_SandboxFrameWithoutRenderers(benchmark::State& state) {
    Sandbox& s = SharedSandbox();
    std::vector<Renderer*> off(Renderer::LiveRenderers().begin(), Renderer::LiveRenderers().end());
    for (Renderer* r : off)
        r->SetEnabled(false);
    TimePaired(state, s);
    for (Renderer* r : off)
        r->SetEnabled(true);
    state.SetLabel("one 1/60 s frame, headless, renderers off");
}
BENCHMARK(BM_SandboxFrameWithoutRenderers)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_BarePhysicsSameBodies(benchmark::State& state) {
    SharedSandbox();
    bench::BareWorld& bare = SharedBareWorld();
    int frame = 0;
    for (auto _ : state) {
        bare.world.Step();
        if (++frame % kResetFrames == 0) bare.Reset();
    }
    state.counters["colliders"] = double(bare.colliders);
    state.SetLabel("one 1/60 s tick, no engine");
}
BENCHMARK(BM_BarePhysicsSameBodies)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The engine goes before the registries and caches it uses are torn down.
    SharedSandbox().engine.reset();
    SceneManager::Reset();
    return 0;
}
