// Playing animators and legacy animations must not touch the heap frame after
// frame.
#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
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
