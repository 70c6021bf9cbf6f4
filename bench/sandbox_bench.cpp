// Headless frame cost of the drivable sandbox (the sample town, level and bus with
// the keyboard driver, follow camera, minimap, UI, traffic) against the physics of
// the same bodies stepped alone on a bare PhysicsWorld (Bullet plus the raycast
// vehicle, no objects, components or rendering). Their ratio is what the engine
// costs on top of the physics. Both drive the bus up the main street at full
// throttle and put it back on the start line every 10 s.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/audio/AudioComponents.h"
#include "engine/camera/CameraSystem.h"
#include "demos/Sandbox.h"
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
#include "engine/render/Renderer.h"
#include "engine/render/RenderSystem.h"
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

void RegisterOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = ComponentRegistry::Get();
    RegisterCoreComponents(r);
    RegisterAudioComponents(r);
    RegisterRenderComponents(r);
    RegisterUIComponents(r);
    RegisterCameraComponents(r);
    RegisterSplineComponents(r);
    RegisterPathMeshComponents(r);
    RegisterPhysicsComponents(r);
    RegisterVehicleComponents(r);
    RegisterMiniMapComponents(r);
    RegisterTrafficComponents(r);
    RegisterContentComponents(r);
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
        if (!SceneManager::LoadSceneNow(kSandboxScene).Ok()) return false;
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

// The sandbox's colliders copied onto a bare world at their world poses, and a bus
// with the sandbox bus's settings. Kinematic traffic cars become static boxes.
struct BareWorld {
    PhysicsWorld world;
    std::unique_ptr<VehicleSim> bus;
    Vec3 startPos{0};
    Quat startRot{1, 0, 0, 0};
    int colliders = 0;

    void CopyFrom(const Sandbox& s) {
        for (const auto& scene : Engine::Current().Scenes())
            for (GameObject* root : scene->GetRootGameObjects())
                for (Collider* c : root->GetComponentsInChildren<Collider>(true)) Copy(*c);
        VehicleSettings settings = s.bus->Settings;
        startPos = s.startPos;
        startRot = s.startRot;
        bus = std::make_unique<VehicleSim>(world, settings, startPos, startRot);
        for (int i = 0; i < 30; ++i) world.Step();
        bus->SetTopSpeed(s.bus->TopSpeed());
        bus->Input.Throttle = 1;
    }
    void Copy(Collider& c) {
        if (c.AttachedRigidbody() && c.AttachedRigidbody()->GetComponent<VehicleController>()) return;
        Transform* t = c.transform();
        ColliderDesc d;
        d.Center = t->TransformPoint(c.Center());
        d.Rotation = t->Rotation();
        d.Scale = t->LossyScale();
        d.IsTrigger = c.IsTrigger();
        d.Friction = c.Friction();
        if (auto* b = dynamic_cast<BoxCollider*>(&c)) {
            d.Shape = ColliderShape::Box;
            d.HalfExtents = b->Size() * 0.5f;
        } else if (auto* cap = dynamic_cast<CapsuleCollider*>(&c)) {
            d.Shape = ColliderShape::Capsule;
            d.Radius = cap->Radius();
            d.Height = cap->Height();
            d.Direction = cap->Direction();
        } else if (auto* sph = dynamic_cast<SphereCollider*>(&c)) {
            d.Shape = ColliderShape::Sphere;
            d.Radius = sph->Radius();
        } else if (auto* m = dynamic_cast<MeshCollider*>(&c)) {
            d.Shape = ColliderShape::Mesh;
            d.Vertices = m->Vertices();
            d.Indices = m->Indices();
        } else {
            return;
        }
        if (world.AddCollider({}, d)) ++colliders;
    }
    void Reset() { bus->Teleport(startPos, startRot); }
};

Sandbox& SharedSandbox() {
    static Sandbox s;
    static bool ok = s.Open();
    if (!ok) std::abort();
    return s;
}

void BM_SandboxFrame(benchmark::State& state) {
    Sandbox& s = SharedSandbox();
    int frame = 0;
    for (auto _ : state) {
        s.engine->Step(1.f / 60.f);
        if (++frame % kResetFrames == 0) s.Reset();
    }
    state.counters["renderers"] = double(Renderer::LiveRenderers().size());
    state.SetLabel("one 1/60 s frame, headless");
}
BENCHMARK(BM_SandboxFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The same frame with every renderer switched off: what the object model, behaviours,
// physics sync, cameras and UI cost without the render step's culling and sorting.
void BM_SandboxFrameWithoutRenderers(benchmark::State& state) {
    Sandbox& s = SharedSandbox();
    std::vector<Renderer*> off(Renderer::LiveRenderers().begin(), Renderer::LiveRenderers().end());
    for (Renderer* r : off) r->SetEnabled(false);
    int frame = 0;
    for (auto _ : state) {
        s.engine->Step(1.f / 60.f);
        if (++frame % kResetFrames == 0) s.Reset();
    }
    for (Renderer* r : off) r->SetEnabled(true);
    state.SetLabel("one 1/60 s frame, headless, renderers off");
}
BENCHMARK(BM_SandboxFrameWithoutRenderers)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_BarePhysicsSameBodies(benchmark::State& state) {
    Sandbox& s = SharedSandbox();
    static BareWorld bare;
    static bool built = (bare.CopyFrom(s), true);
    (void)built;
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
