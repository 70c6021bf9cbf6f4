// Playing animators and legacy animations must not touch the heap frame after
// frame.
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "support/AllocationCounter.h"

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
    bl::test::AllocationCounter allocs;
    engine.Run(240);
    EXPECT_EQ(allocs.Stop(), 0);
}

// Objects with animators that are switched on for the first time mid-level (the
// walkers along a route) were built, in the scene file's load, when their
// controller was set: their first activation, entering states with clips of
// different sizes, allocates nothing.
TEST(AnimSteadyFrameTest, FirstActivationOfAnInactiveAnimatorAllocatesNothing) {
    Engine engine;
    engine.System<AnimationSystem>(); // a level has animators running already
    auto small = std::make_shared<AnimationClip>();
    small->name = "Idle";
    small->AddCurve("", "localScale.x", {{0, 1}, {1, 2}});
    auto big = std::make_shared<AnimationClip>();
    big->name = "Walk";
    big->wrap = ClipWrap::Loop;
    for (const char* child : {"L", "R", "Head"}) {
        big->AddCurve(child, "localEulerAngles.x", {{0, 0}, {0.5f, 30}, {1, 0}});
        big->AddCurve(child, "localPosition.y", {{0, 0}, {1, 1}});
    }
    auto ctl = std::make_shared<AnimatorController>();
    ctl->parameters.emplace_back("walk", true);
    AnimatorLayerDef layer;
    layer.states.push_back({"Idle", small, 1});
    layer.states.push_back({"Walk", big, 1});
    layer.transitions.push_back({"Idle", "Walk", {{"walk", true}}, -1});
    ctl->layers.push_back(layer);
    std::vector<GameObject*> walkers;
    for (int i = 0; i < 8; ++i) {
        auto* go = GameObject::Create("Walker");
        for (const char* child : {"L", "R", "Head"})
            GameObject::Create(child, go->transform());
        go->SetActive(false);
        go->AddComponent<Animator>()->SetController(ctl);
        walkers.push_back(go);
    }
    engine.Run(10);
    bl::test::AllocationCounter allocs;
    for (GameObject* go : walkers) {
        go->SetActive(true);
        engine.Run(3);
    }
    EXPECT_EQ(allocs.StopAll(), 0);
    for (GameObject* go : walkers)
        EXPECT_TRUE(go->GetComponent<Animator>()->IsInState("Walk"));
    EXPECT_GT(walkers[0]->transform()->Find("Head")->LocalPosition().y, 0.f);
}
