// A steady-state frame must not touch the heap: per-frame allocations stall on
// phones and show up as hitches. This replaces the global allocator for this test
// binary and counts calls while the counter is armed.
#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace {
std::atomic<bool> g_armed{false};
std::atomic<long> g_allocs{0};
} // namespace

// GCC pairs malloc/free with new/delete by name and warns on this (correct)
// replacement of both.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    if (g_armed.load(std::memory_order_relaxed)) g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
    g_allocs = 0;
    g_armed = true;
    engine.Run(1000, 1.0f / 60.0f);
    g_armed = false;
    EXPECT_EQ(g_allocs.load(), 0);
    EXPECT_GT(pulses, 200) << "the tasks really ran";
    EXPECT_GT(calls, 1000) << "the timed calls really ran";
    EXPECT_EQ(system.frames, 1120);
}

} // namespace
