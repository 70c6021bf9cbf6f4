// Loading and unloading a scene file of n root objects (plain objects, no
// components), to show the cost per object stays flat as n grows.
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneFormat.h"

namespace {

std::string Roots(int n) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < n; ++i)
        text += (i ? ",{\"name\": \"R" : "{\"name\": \"R") + std::to_string(i) + "\"}";
    return text + "]}";
}

void BM_SceneLoadUnloadRoots(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string text = Roots(n);
    nlohmann::json doc;
    bl::LoadResult parsed;
    bl::SceneFormat::ParseText(text, "bench.json", doc, parsed);
    bl::Engine engine;
    for (auto _ : state) {
        bl::Scene* scene = engine.CreateScene("Bench");
        bl::LoadResult r = bl::SceneFormat::BuildScene(doc, "bench.json", *scene);
        benchmark::DoNotOptimize(r);
        engine.RemoveScene(scene);
    }
    state.counters["objects_per_s"] =
        benchmark::Counter(double(state.iterations()) * n, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SceneLoadUnloadRoots)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
