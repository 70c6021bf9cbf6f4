// Playing animators and legacy animations must not touch the heap frame after
// frame. This binary replaces the global allocator and counts calls while armed.
#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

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

TEST(AnimSteadyFrameTest, PlayingClipsAllocateNothing) {
    Engine engine;
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Spin";
    clip->wrap = ClipWrap::Loop;
    clip->AddCurve("Child", "localEulerAngles.y", {{0, 0}, {0.5f, 180}, {1, 360}});
    clip->AddCurve("", "localScale.x", {{0, 1}, {1, 2}});
    clip->AddEvent(0.5f, "Half");
    auto ctl = std::make_shared<AnimatorController>();
    ctl->parameters.emplace_back("on", true);
    AnimatorLayerDef layer;
    layer.states.push_back({"A", clip, 1});
    layer.states.push_back({"B", clip, 2});
    layer.transitions.push_back({"A", "B", {{"on", true}}, 1.5f});
    layer.transitions.push_back({"B", "A", {{"on", true}}, 1.5f});
    ctl->layers.push_back(layer);
    for (int i = 0; i < 20; ++i) {
        auto* go = GameObject::Create("Prop");
        GameObject::Create("Child", go->transform());
        go->AddComponent<Animator>()->SetController(ctl);
        go->AddComponent<Animation>()->SetClip(clip);
    }
    engine.Run(130); // both states entered and bound once
    g_allocs = 0;
    g_armed = true;
    engine.Run(240);
    g_armed = false;
    EXPECT_EQ(g_allocs.load(), 0);
}
