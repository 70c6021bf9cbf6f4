// Running tweens and sequences must not touch the heap frame after frame. This
// binary replaces the global allocator and counts calls while armed.
#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"

namespace {
std::atomic<bool> g_armed{false};
std::atomic<long> g_allocs{0};
} // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    if (g_armed.load(std::memory_order_relaxed)) g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace bl;

TEST(TweenSteadyFrameTest, RunningTweensAllocateNothing) {
    Engine engine;
    std::vector<GameObject*> coins;
    for (int i = 0; i < 50; ++i) {
        auto* go = GameObject::Create("Coin");
        Tweens::Move(go->transform(), Vec3(10, 0, 0), 100).SetDelay(i * 0.05f);
        coins.push_back(go);
    }
    float fill = 1;
    Sequence s = Tweens::NewSequence();
    for (int n = 4; n >= 0; --n)
        s.Append(Tweens::To([&] { return fill; }, [&](float v) { fill = v; }, n / 5.0f, 20)).AppendCallback([] {});
    engine.Run(5); // everything started and the lists settled
    g_allocs = 0;
    g_armed = true;
    engine.Run(120);
    g_armed = false;
    EXPECT_EQ(g_allocs.load(), 0);
    EXPECT_TRUE(s.IsActive());
}
