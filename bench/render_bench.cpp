// Cost of the render step without a GPU: building the frame from components,
// culling and visibility (what every headless frame pays), plus the UI batch and
// particle stepping. GL timings depend on the driver and are not measured here.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OverlayBatch.h"
#include "engine/render/ParticleSimulation.h"
#include "engine/render/RenderSystem.h"

using namespace bl;

// Times render.Render() alone over a static field of n boxes. Everything up to engine.Run happens
// once, before the first iteration, so scene building is not part of the result.
static void BM_RenderStepNull(benchmark::State& state) {
    Engine engine;
    engine.CreateScene("Bench");
    auto& render = engine.System<RenderSystem>();
    render.SetScreenSize(1280, 720);
    GameObject* cam = GameObject::Create("Camera");
    cam->AddComponent<Camera>()->FarClip = 300;
    // One material is created here and handed to every prop, so the boxes differ only in position.
    auto shared = Material::Create(Colors::White);
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject* go = GameObject::Create("Prop");
        // Lays the boxes out in rows of 40, 3 units apart. With n = 1000, x runs from -60 to 57
        // and z from -30 to 42; i = 41 lands at (-57, 0, -27).
        go->transform()->SetPosition(Vec3(float(i % 40) * 3 - 60, 0, float(i / 40) * 3 - 30));
        auto* mr = go->AddComponent<MeshRenderer>();
        mr->SetPrimitive("Box");
        mr->SetSharedMaterial(shared);
    }
    engine.Run(2);
    for (auto _ : state) render.Render();
    state.counters["draws"] = render.CurrentRenderer().Stats().DrawCalls;
    // Counts each prop as one item, so the reported items per second are props rendered, not
    // frames.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RenderStepNull)->Arg(1000)->Unit(benchmark::kMicrosecond);

static void BM_OverlayBatch500Quads(benchmark::State& state) {
    OverlayBatch batch;
    for (auto _ : state) {
        batch.Begin(1280, 720);
        for (int i = 0; i < 500; ++i) {
            // Mixes the two draw paths: of 500 calls, 167 are rounded shapes (i = 0, 3, ... 498)
            // and 333 are plain rectangles.
            if (i % 3 == 0)
                batch.DrawShape({float(i), 10, 40, 40}, OverlayShape::RoundedRect, Colors::White, 8);
            else
                batch.DrawRect({float(i), 60, 10, 10}, Colors::Red);
        }
        // Makes the vertex data count as used, so the compiler cannot drop the work that built it.
        benchmark::DoNotOptimize(batch.Vertices().data());
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_OverlayBatch500Quads)->Unit(benchmark::kMicrosecond);

static void BM_Particles1000(benchmark::State& state) {
    ParticleSettings s;
    s.MaxParticles = 1000;
    // At 1000 particles per second and a lifetime of exactly 1 s, the population levels off near
    // 1000, which is also the cap.
    s.EmissionRate = 1000;
    s.StartLifetime = {1, 1};
    s.GravityModifier = 1;
    s.ColorOverLifetime = {{0, Colors::White}, {1, Colors::Clear}};
    ParticleSimulation sim(s);
    sim.Play();
    // 120 steps are 2 s, twice the lifetime, so particles are already dying as fast as they spawn
    // when timing starts.
    for (int i = 0; i < 120; ++i) sim.Simulate(1 / 60.f);
    for (auto _ : state) sim.Simulate(1 / 60.f);
    state.counters["particles"] = sim.ParticleCount();
}
BENCHMARK(BM_Particles1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
