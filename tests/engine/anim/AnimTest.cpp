/*
 * Checks how clips are played, by an Animator with states and transitions and by the older
 * Animation component, and how clip files are read. The fixture holds one engine and one object
 * whose EventLog records the animation events. A test adds a player to that object, gives it a
 * clip and steps the engine, then reads the pose from the transform and the events from the log.
 * The clips built here last 1 s and move or fade in straight lines, so an expected value follows
 * directly from the elapsed time. The asset tests at the end need no engine and look at loading,
 * error texts and parsed fields.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimComponents.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/IAnimatable.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"

using namespace bl;

namespace {

// An eighth of a second is exact in binary, so 8 steps add up to exactly 1 s with no rounding
// drift near the last frame.
constexpr float kDt = 0.125f;

// Keeps each event as "function:string" in order of arrival, so one comparison covers which events
// fired, how often and in what order.
struct EventLog : Component, IAnimationEventReceiver {
    std::vector<std::string> calls;
    void OnAnimationEvent(const AnimationEventInfo& e) override {
        calls.push_back(std::string(e.functionName) + ":" + std::string(e.stringParameter));
    }
};

// Stands for a component with a property of its own that a curve can drive. It returns false for a
// name it does not know and leaves its value alone.
struct Fader : Component, IAnimatable {
    float alpha = 1;
    bool SetAnimatedFloat(std::string_view property, float v) override {
        if (property != "alpha") return false;
        alpha = v;
        return true;
    }
};

// x of the object goes 0 -> 10 over 1 s; "OnEnd" on the last frame.
std::shared_ptr<AnimationClip> MoveClip(std::string name = "Move") {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::move(name);
    clip->AddCurve("", "localPosition.x", {{0, 0}, {1, 10}});
    // The event carries the clip's name, so the log shows which clip fired it, as in
    // "OnEnd:Gear_D". The name is read from the clip because the parameter has been moved from.
    clip->AddEvent(1, "OnEnd").stringParameter = clip->name;
    return clip;
}

// Two states that follow the bool D, which starts true. The JSON names no clips; they are attached
// afterwards by index, in the order the states are listed.
std::shared_ptr<AnimatorController> GearController() {
    auto doc = nlohmann::json::parse(R"({
      "parameters": {"D": true},
      "layers": [{"name": "Base", "default": "Gear_D",
        "states": [{"name": "Gear_D"}, {"name": "Gear_R"}],
        "transitions": [{"from": "Gear_D", "to": "Gear_R", "when": {"D": false}},
                        {"from": "Gear_R", "to": "Gear_D", "when": {"D": true}}]}]})");
    std::string error;
    auto ctl = AnimatorController::FromJson(doc, "Gear.json", error);
    EXPECT_TRUE(ctl) << error;
    ctl->layers[0].states[0].clip = MoveClip("Gear_D");
    ctl->layers[0].states[1].clip = MoveClip("Gear_R");
    return ctl;
}

// Members are built in declaration order, so the engine has to come before the object and the log
// that is added to it.
class AnimTest : public ::testing::Test {
protected:
    Engine engine;
    GameObject* go = GameObject::Create("Anim");
    EventLog* events = go->AddComponent<EventLog>();
};

TEST_F(AnimTest, AnimatorFiresTheLastFrameEventExactlyOnce) {
    auto* animator = go->AddComponent<Animator>();
    animator->SetController(GearController());
    engine.Run(16, kDt); // 2 s: the clamped clip sits on its last frame for a second
    EXPECT_EQ(events->calls, (std::vector<std::string>{"OnEnd:Gear_D"}));
    EXPECT_FLOAT_EQ(go->transform()->LocalPosition().x, 10);
}

TEST_F(AnimTest, PlayAtANormalizedTimeShowsThatPoseAtOnceWithoutSkippedEvents) {
    auto* animator = go->AddComponent<Animator>();
    animator->SetController(GearController());
    animator->SetBool("D", false); // or the transition back to Gear_D would fire
    // Half of a 1 s clip is x = 5, and it has to show before any engine step. The 0.25 s step
    // after it continues from there to 7.5.
    animator->Play("Gear_R", 0, 0.5f);
    EXPECT_FLOAT_EQ(go->transform()->LocalPosition().x, 5);
    engine.Step(0.25f);
    EXPECT_FLOAT_EQ(go->transform()->LocalPosition().x, 7.5f);
    animator->SetBool("D", true);
    animator->Play("Gear_D", 0, 1); // jump to the end: no end event
    // Half a second at the end of the clip: the event that the jump landed on must not fire late.
    engine.Run(4, kDt);
    EXPECT_TRUE(events->calls.empty());
    EXPECT_TRUE(animator->IsInState("Gear_D"));
    animator->Play("Gear_D", 0, 0); // from the start again: plays through to its event
    engine.Run(8, kDt);
    EXPECT_EQ(events->calls, (std::vector<std::string>{"OnEnd:Gear_D"}));
}

TEST_F(AnimTest, BoolParameterDrivesTransitions) {
    auto* animator = go->AddComponent<Animator>();
    animator->SetController(GearController());
    EXPECT_TRUE(animator->GetBool("D"));
    engine.Step(kDt);
    EXPECT_TRUE(animator->IsInState("Gear_D"));
    animator->SetBool("D", false);
    // The transition is taken during the step, not inside SetBool.
    engine.Step(kDt);
    EXPECT_TRUE(animator->IsInState("Gear_R"));
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), kDt); // the new state started from 0
    animator->SetBool("D", true);
    engine.Step(kDt);
    EXPECT_TRUE(animator->IsInState("Gear_D"));
}

TEST_F(AnimTest, DisabledAnimatorHoldsItsPose) {
    auto* animator = go->AddComponent<Animator>();
    animator->SetController(GearController());
    engine.Run(4, kDt);
    animator->SetEnabled(false);
    engine.Run(4, kDt);
    // Four steps reached 0.5 s, so x is 5, and the four steps while disabled added nothing. After
    // enabling, one step continues to 0.625 s and 6.25 instead of starting over.
    EXPECT_FLOAT_EQ(go->transform()->LocalPosition().x, 5);
    animator->SetEnabled(true);
    engine.Step(kDt);
    EXPECT_FLOAT_EQ(go->transform()->LocalPosition().x, 6.25f);
}

TEST_F(AnimTest, LegacyAnimationSamplesAtANormalizedTime) {
    auto* anim = go->AddComponent<Animation>();
    // Left on, the clip could start by itself; here only the explicit calls below may set the
    // pose.
    anim->playAutomatically = false;
    anim->SetClip(MoveClip());
    AnimationState* state = anim->DefaultState();
    ASSERT_NE(state, nullptr);
    // The time is set before Play, which keeps it, and Sample then writes the pose without an
    // engine step: a quarter of the way is x = 2.5.
    state->SetNormalizedTime(0.25f);
    anim->Play(state->name);
    anim->Sample();
    anim->Stop();
    EXPECT_FLOAT_EQ(go->transform()->LocalPosition().x, 2.5f);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_FLOAT_EQ(state->NormalizedTime(), 0); // Stop rewinds
    engine.Run(2, kDt);
    EXPECT_FLOAT_EQ(go->transform()->LocalPosition().x, 2.5f); // stopped: the pose stays
}

TEST_F(AnimTest, LegacyClampedClipEndsOnItsLastFrameAndStops) {
    auto* anim = go->AddComponent<Animation>();
    anim->playAutomatically = false;
    anim->SetClip(MoveClip());
    ASSERT_TRUE(anim->Play("Move"));
    // 12 steps are 1.5 s, well past the end, so the pose must be held at 10 and the event must not
    // repeat.
    engine.Run(12, kDt);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_FLOAT_EQ(go->transform()->LocalPosition().x, 10);
    EXPECT_EQ(events->calls, (std::vector<std::string>{"OnEnd:Move"}));
}

TEST_F(AnimTest, CurvesReachChildrenAndAnimatableComponents) {
    auto* child = GameObject::Create("Icon", go->transform());
    auto* fader = child->AddComponent<Fader>();
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Fade";
    clip->wrap = ClipWrap::Loop;
    // Alpha is 1 minus the time within the loop. The active curve reaches 0 at 0.75 s, which
    // switches the child off.
    clip->AddCurve("Icon", "alpha", {{0, 1}, {1, 0}});
    clip->AddCurve("Icon", "active", {{0, 1}, {0.75f, 0}});
    auto* anim = go->AddComponent<Animation>();
    anim->SetClip(clip); // plays automatically on its next enable
    go->SetActive(false);
    go->SetActive(true);
    // Time 0.5 s: alpha is half way and the child is still on.
    engine.Run(4, kDt);
    EXPECT_FLOAT_EQ(fader->alpha, 0.5f);
    EXPECT_TRUE(child->ActiveSelf());
    engine.Run(2, kDt);
    EXPECT_FALSE(child->ActiveSelf());
    // Time 1.25 s is 0.25 s into the second round, so alpha is 0.75. The Animation sits on the
    // parent, which stays active, so it can switch the child back on.
    engine.Run(4, kDt); // looped past 1 s: back on
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FLOAT_EQ(fader->alpha, 0.75f);
}

TEST(AnimAssetTest, MissingClipIsReportedOnceWithItsPath) {
    RegisterAnimComponents(ComponentRegistry::Get());
    LogCapture log;
    EXPECT_EQ(Resources::Load<AnimationClip>("anim/NoSuchClip"), nullptr);
    // The second request must fail in the same way but add no second line to the log.
    EXPECT_EQ(Resources::Load<AnimationClip>("anim/NoSuchClip"), nullptr);
    EXPECT_EQ(log.Count("anim/NoSuchClip"), 1);
}

TEST(AnimAssetTest, BrokenClipNamesTheFileAndField) {
    // Each input breaks one thing, and field is the place the error must name. Indexes count from
    // 0, so curves[0].keys[1] is the second key, which has a time but no value.
    struct Case {
        const char* json;
        const char* field;
    } cases[] = {
        {R"({"curves": [{"path": "", "property": "localScale.x", "keys": [[0, 1], [1]]}]})", "curves[0].keys[1]"},
        {R"({"curves": [{"path": "", "keys": [[0, 1]]}]})", "curves[0].property"},
        {R"({"wrap": "bounce"})", "wrap"},
        {R"({"events": [{"time": 1}]})", "events[0].function"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(AnimationClip::FromJson(nlohmann::json::parse(c.json), "anim/X.json", error), nullptr);
        // The texts are searched, not compared whole, so the wording around the file and field may
        // change.
        EXPECT_NE(error.find("anim/X.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
}

TEST(AnimAssetTest, ClipFileReadsCurvesEventsAndLength) {
    std::string error;
    auto clip = AnimationClip::FromJson(nlohmann::json::parse(R"({
        "wrap": "loop",
        "curves": [{"path": "A/B", "property": "localEulerAngles.z", "keys": [[0, 0], [0.5, 90]]}],
        "events": [{"time": 0.8, "function": "OnAnimFinishedMsgid", "int": 3}]})"),
                                        "anim/Spin.json", error);
    ASSERT_TRUE(clip) << error;
    // The name comes from the file name without folder and extension. The length is 0.8 because
    // the event lies later than the last key at 0.5.
    EXPECT_EQ(clip->name, "Spin");
    EXPECT_TRUE(clip->IsLooping());
    EXPECT_FLOAT_EQ(clip->length, 0.8f);
    EXPECT_EQ(clip->curves[0].kind, AnimProperty::LocalEulerZ);
    // Half way between the keys at 0 and 0.5, so half of 90.
    EXPECT_FLOAT_EQ(clip->curves[0].Evaluate(0.25f), 45);
    EXPECT_EQ(clip->events[0].intParameter, 3);
}

} // namespace
