// Cost of the frame loop per active behaviour, and of a frame with tasks.
#include <benchmark/benchmark.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

using namespace bl;

namespace {

class Counter : public Behaviour {
public:
    int n = 0;
    void Update() override { ++n; }
};

void BM_FrameWithBehaviours(benchmark::State& state) {
    Engine engine;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) GameObject::Create("B")->AddComponent<Counter>();
    engine.Run(2, 1.0f / 60.0f);
    for (auto _ : state) engine.Step(1.0f / 60.0f);
    // Each frame runs Update, LateUpdate and one FixedUpdate on every behaviour.
    state.counters["ns_per_behaviour"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithBehaviours)->Arg(10000)->Unit(benchmark::kMicrosecond);

Task Loop() {
    while (true) co_await NextFrame();
}

void BM_FrameWithTasks(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 1000; ++i) GameObject::Create("T")->AddComponent<Counter>()->StartTask(Loop());
    engine.Run(2, 1.0f / 60.0f);
    for (auto _ : state) engine.Step(1.0f / 60.0f);
}
BENCHMARK(BM_FrameWithTasks)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
