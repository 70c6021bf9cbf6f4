// A steady-state frame must not touch the heap: per-frame allocations stall on
// phones and show up as hitches.
#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "support/AllocationCounter.h"

using namespace bl;

namespace {

class Spinner : public Behaviour {
public:
    float angle = 0;
    int ticks = 0;
    void Update() override {
        angle += 90.0f * 0.016f;
        transform()->SetLocalEulerAngles({0, angle, 0});
    }
    void FixedUpdate() override { ++ticks; }
};

Task Pulse(int& n) {
    while (true) {
        ++n;
        co_await NextFrame();
        co_await Seconds(0.05f);
        co_await EndOfFrame();
    }
}

struct CountingSystem : EngineSystem {
    int frames = 0;
    void Animate(float, float) override { ++frames; }
};

TEST(NoAllocTest, SteadyStateFrameAllocatesNothing) {
    Engine engine;
    auto& system = engine.System<CountingSystem>();
    int pulses = 0, calls = 0;
    for (int i = 0; i < 200; ++i) {
        auto* go = GameObject::Create("S");
        auto* s = go->AddComponent<Spinner>();
        if (i % 10 == 0) s->StartTask(Pulse(pulses));
        if (i % 20 == 0) s->Invoke("Tick", [&calls] { ++calls; }, 0.1f, 0.1f);
    }
    engine.Run(120, 1.0f / 60.0f); // warm up: starts done, vectors at their size
    bl::test::AllocationCounter allocs;
    engine.Run(1000, 1.0f / 60.0f);
    EXPECT_EQ(allocs.Stop(), 0);
    EXPECT_GT(pulses, 200) << "the tasks really ran";
    EXPECT_GT(calls, 1000) << "the timed calls really ran";
    EXPECT_EQ(system.frames, 1120);
}

} // namespace
