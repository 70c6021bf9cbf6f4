/*
 * Checks the framework helpers in two ways. Plain tests call static functions on values or small
 * tables of inputs, while the ToolkitTest cases build objects in a fresh Engine and, where time
 * matters, step it by a fixed frame length. Timed components are checked from both sides: run to
 * just short of the delay, see the object alive, run a little further, see it gone. The time scale
 * and the random generator outlive a single test, so the fixture resets the first and the random
 * tests reseed the second.
 */
#include <list>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/framework/AnimationEvent.h"
#include "game/framework/AutoDesactive.h"
#include "game/framework/AutoDestroy.h"
#include "game/framework/CUtils.h"
#include "game/framework/DeviceUtil.h"
#include "game/framework/Polar.h"
#include "game/framework/PylonEngineExtension.h"
#include "game/framework/RandomTools.h"
#include "game/framework/Ranges.h"
#include "game/framework/TransformExtension.h"

using namespace bl;

namespace {

// Each test gets its own Engine, so objects left in one scene do not reach the next test.
class ToolkitTest : public ::testing::Test {
protected:
    // The scale is set through a static call and would stay at 0 after the frozen-time test,
    // stalling every later test that waits on game time.
    void TearDown() override { Time::SetTimeScale(1); }
    Engine engine;
};

// Has no behaviour of its own; it only gives the fade test a component on which to call StartTask.
struct TaskHost : Behaviour {};

// Parents come before their children, and later siblings before earlier ones, as if taken from a
// stack: root is popped and pushes A then B, B comes off first, then A, which pushes A1.
// CUtils::GetAllSceneObjects must give the same order for the same root.
TEST_F(ToolkitTest, GetAllChildrenVisitsLastChildFirst) {
    auto* root = GameObject::Create("root");
    auto* a = GameObject::Create("A", root->transform());
    GameObject::Create("B", root->transform());
    GameObject::Create("A1", a->transform());
    std::vector<std::string> names;
    for (Transform* t : TransformExtension::GetAllChildren(root->transform())) names.push_back(t->gameObject()->name);
    EXPECT_EQ(names, (std::vector<std::string>{"root", "B", "A", "A1"}));
    std::vector<std::string> objects;
    for (GameObject* go : CUtils::GetAllSceneObjects(root)) objects.push_back(go->name);
    EXPECT_EQ(objects, names);
}

TEST_F(ToolkitTest, TransformSettersChangeOneComponent) {
    auto* parent = GameObject::Create("P");
    parent->transform()->SetPosition({0, 10, 0});
    auto* go = GameObject::Create("C", parent->transform());
    go->transform()->SetLocalPosition({1, 2, 3});
    // The parent sits at y = 10, so a world height of 4 is stored as local 4 - 10 = -6; x and z
    // must keep 1 and 3.
    TransformExtension::SetWorldY(go->transform(), 4);
    EXPECT_EQ(go->transform()->LocalPosition(), Vec3(1, -6, 3));
    // The offsets add to what is there: world y goes 4 + 1 = 5 and x goes 1 + 2 = 3. The parent
    // has no x offset, so local and world x agree here.
    TransformExtension::SetWorldYOffset(go->transform(), 1);
    TransformExtension::SetLocalXOffset(go->transform(), 2);
    TransformExtension::SetScaleZ(go->transform(), 5);
    EXPECT_EQ(go->transform()->Position(), Vec3(3, 5, 3));
    EXPECT_EQ(go->transform()->LocalScale(), Vec3(1, 1, 5));
    auto* other = GameObject::Create("O");
    other->transform()->SetLocalPosition({7, 8, 9});
    // Scale is matched as well as position: the z scale of 5 set above falls back to the other
    // object's 1.
    TransformExtension::MatchLocal(go->transform(), other->transform());
    EXPECT_EQ(go->transform()->LocalPosition(), Vec3(7, 8, 9));
    EXPECT_EQ(go->transform()->LocalScale(), Vec3(1));
}

TEST(RandomToolsTest, WeightedPickFollowsTheDraw) {
    const std::vector<int> weights{1, 0, 3};
    // The draw is compared with running totals of the weights, here 1, 1 and 4. A draw of 1 lands
    // on index 0, and 2 to 4 on index 2; index 1 adds nothing to the total and cannot be hit. A
    // draw of 5 is past the total and gives index 0.
    struct Case {
        int r, index;
    } cases[] = {{1, 0}, {2, 2}, {3, 2}, {4, 2}, {5, 0}};
    for (const auto& c : cases) EXPECT_EQ(RandomTools::WeightedIndex(weights, c.r), c.index) << "r=" << c.r;
    RandomTools::Reseed(7);
    const std::vector<char> items{'a', 'b', 'c'};
    std::set<char> seen;
    // At weights 1 and 3 out of 4, 200 draws are ample for both 'a' and 'c' to turn up, while 'b'
    // with weight 0 must stay out.
    for (int i = 0; i < 200; ++i) seen.insert(RandomTools::PickRandomOne(items, weights));
    EXPECT_EQ(seen, (std::set<char>{'a', 'c'}));
}

TEST(RandomToolsTest, PickRandomLeavesOneOutWhenAskedForAll) {
    RandomTools::Reseed(3);
    const std::vector<int> items{10, 20, 30, 40, 50};
    // The result is capped at one less than the number of items: asking for 5 or 9 out of five
    // gives 4. Zero and negative requests give an empty result instead of failing.
    struct Case {
        int n;
        size_t expected;
    } cases[] = {{5, 4}, {9, 4}, {2, 2}, {0, 0}, {-1, 0}};
    for (const auto& c : cases) {
        auto picked = RandomTools::PickRandom(items, c.n);
        EXPECT_EQ(picked.size(), c.expected) << "n=" << c.n;
        // The items are all different, so a set smaller than the result would mean that one of
        // them was picked twice.
        EXPECT_EQ(std::set<int>(picked.begin(), picked.end()).size(), picked.size());
    }
}

TEST(RandomToolsTest, ReseedRepeatsTheDraws) {
    RandomTools::Reseed(42);
    std::vector<int> first;
    for (int i = 0; i < 8; ++i) first.push_back(RandomTools::PickRandomIndex(100));
    // Nothing else may draw between reseeding and comparing, since one extra draw would shift the
    // whole sequence.
    RandomTools::Reseed(42);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(RandomTools::PickRandomIndex(100), first[i]);
}

TEST(RangesTest, ParseSplitsAtDashes) {
    auto r = FloatRange::Parse("0.5-1.5");
    ASSERT_TRUE(r);
    EXPECT_FLOAT_EQ(r->Min, 0.5f);
    EXPECT_FLOAT_EQ(r->Max, 1.5f);
    EXPECT_FLOAT_EQ(r->Midlle(), 1);
    EXPECT_FLOAT_EQ(r->Distance(), 1);
    // Percent tells where a value lies in the range: (2 - 0.5) / 1 = 1.5, which is above 1 because
    // 2 is beyond Max.
    EXPECT_FLOAT_EQ(r->Percent(2), 1.5f); // not clamped
    // A lone number, an empty side, letters and trailing characters are all refused. So is "-1-2":
    // the dash is the separator, so a negative lower bound cannot be written.
    for (const char* bad : {"1.5", "", "a-2", "1-", "-1-2", "1-2x"}) EXPECT_FALSE(FloatRange::Parse(bad)) << bad;
    const IntRange ir{1, 3};
    // The upper bound belongs to the range.
    EXPECT_TRUE(ir.In(3));
    EXPECT_FALSE(ir.In(4));
}

TEST(RangesTest, CompareLooksAtMinOnly) {
    FloatRangeCompare cmp;
    EXPECT_TRUE(cmp.Equals({1, 2}, {1, 5}));
    // Min is compared with a tolerance: a difference of 0.00005 counts as equal, 0.001 does not.
    EXPECT_TRUE(cmp.Equals({1, 2}, {1.00005f, 2}));
    EXPECT_FALSE(cmp.Equals({1, 2}, {1.001f, 2}));
    // One type serves as both hash and equality, so its hash has to ignore Max too. The second
    // insert then meets an equal key and is dropped, leaving {1, 2} in the set.
    std::unordered_set<FloatRange, FloatRangeCompare, FloatRangeCompare> set;
    set.insert({1, 2});
    set.insert({1, 9});
    EXPECT_EQ(set.size(), 1u);
}

TEST(DeviceUtilTest, IphoneXByModelOrScreen) {
    // Either the screen or the model is enough. Both screen sizes count in either orientation
    // whatever the model, and the listed models count even at 1x1. A single pixel off, 1561... or
    // 721 instead of 720, is no match.
    struct Case {
        const char* model;
        int w, h;
        bool expected;
    } cases[] = {
        {"Desktop", 1560, 720, true},     {"Pixel", 720, 1560, true},   {"x", 2436, 1125, true},
        {"x", 1125, 2436, true},          {"iPhone10,3", 1, 1, true},   {"iPhone11,8", 1, 1, true},
        {"iPhone12,1", 1920, 1080, false}, {"Desktop", 1560, 721, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceUtil::IsIphoneXDevice(c.model, c.w, c.h), c.expected) << c.model << " " << c.w << "x" << c.h;
    // Spaces around the model name do not prevent the match.
    EXPECT_TRUE(CUtils::IsIpad("  iPad7,5 "));
    EXPECT_FALSE(CUtils::IsIpad("iPhone10,3"));
}

TEST(PolarTest, ConstantsAndConversions) {
    // Compared exactly, not with a tolerance, so a constant recomputed with a different last bit
    // fails here.
    EXPECT_EQ(Polar::rad, 0.01745329238474369f);
    EXPECT_EQ(Polar::ang, 57.2957763671875f);
    const Vec2 c{2, 3};
    // The offset from the centre is (1, 1), giving radius sqrt(2) and 45 degrees. ToVector2 adds
    // the centre back and returns the original point (3, 4).
    Polar p(c, c + Vec2(1, 1));
    EXPECT_NEAR(p.radius, std::sqrt(2.0f), 1e-5);
    EXPECT_NEAR(p.angle, 45, 1e-4);
    EXPECT_NEAR(p.ToVector2().x, 3, 1e-5);
    EXPECT_NEAR(p.ToVector2().y, 4, 1e-5);
    // At 45 degrees sine and cosine are equal, so only this case shows which axis the angle starts
    // from: radius 2 at 0 degrees moves y from 3 to 5 and leaves x alone.
    Polar up(c, 2, 0);
    EXPECT_NEAR(up.ToVector2Start().x, 2, 1e-5); // clockwise from the vertical: 0 degrees is straight up
    EXPECT_NEAR(up.ToVector2Start().y, 5, 1e-5);
    // Rotate turns the other way from ToVector2Start: a positive angle takes +x to +y,
    // counterclockwise.
    const Vec2 r = PylonEngineExtension::Rotate({1, 0}, 90);
    EXPECT_NEAR(r.x, 0, 1e-5);
    EXPECT_NEAR(r.y, 1, 1e-5);
}

TEST(ListTest, NextAndPreviousWrap) {
    std::list<int> l{1, 2, 3};
    // Both helpers take an iterator to an element, hence prev(end()) for the last one; stepping
    // past either end continues at the opposite end.
    EXPECT_EQ(*CUtils::Next(l, std::prev(l.end())), 1);
    EXPECT_EQ(*CUtils::Previous(l, l.begin()), 3);
    EXPECT_EQ(*CUtils::Next(l, l.begin()), 2);
}

TEST_F(ToolkitTest, FadeReachesTheTargetExactlyAfterAboutThirtyFrames) {
    auto* go = GameObject::Create("Panel");
    auto* group = go->AddComponent<CanvasGroup>();
    auto* host = go->AddComponent<TaskHost>();
    group->Alpha = 0;
    TaskHandle h = host->StartTask(CUtils::FadeIn(group, 0.8f, 0.5f));
    int frames = 0;
    float last = 0;
    // The frame cap ends the loop if the fade never finishes, and the upper bound below then
    // reports it.
    while (h.IsRunning() && frames < 100) {
        engine.Step(1.0f / 60.0f);
        ++frames;
        EXPECT_GE(group->Alpha, last);
        last = group->Alpha;
    }
    // 0.5 s at 60 frames per second is 30 frames; the two spare ones allow for rounding in the
    // summed time and for the start and end of the task.
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 32);
    // Exact equality: the last step has to assign the target itself, not stop at the nearest
    // interpolated value.
    EXPECT_EQ(group->Alpha, 0.8f);

    group->Alpha = 0.3f;
    // No engine step follows, so the alpha must already be set by the time StartTask returns.
    host->StartTask(CUtils::FadeOut(group, 0, 0)); // no duration: at once
    EXPECT_EQ(group->Alpha, 0);
}

TEST_F(ToolkitTest, ExplosionPushesTwoDimensionalBodies) {
    auto* go = GameObject::Create("Body");
    auto* body = go->AddComponent<Rigidbody2D>();
    go->transform()->SetPosition({3, 0, 0});
    // The force fades linearly with distance: 10 * (1 - 3 / 6) = 5, pointing away from the centre
    // along +x. The engine is not stepped, so the force is still pending when it is read.
    PylonEngineExtension::AddExplosionForce1(body, 10, {0, 0}, 6);
    EXPECT_NEAR(body->PendingForce().x, 5, 1e-5);
    EXPECT_NEAR(body->PendingForce().y, 0, 1e-5);

    auto* far = GameObject::Create("Far")->AddComponent<Rigidbody2D>();
    far->transform()->SetPosition({9, 0, 0});
    PylonEngineExtension::AddExplosionForce1(far, 10, {0, 0}, 6); // beyond the radius: clamped to nothing
    EXPECT_EQ(far->PendingForce(), Vec2(0));
    // At distance 9 the factor is 1 - 9 / 6 = -0.5, so without the clamp the force becomes -5 and
    // points to the centre. The clamped call before it added nothing, so these values come from
    // this call alone.
    PylonEngineExtension::AddExplosionForce(far, 10, Vec3(0), 6, 3); // unclamped: pulls, plus the uplift
    EXPECT_NEAR(far->PendingForce().x, -5, 1e-5);
    EXPECT_NEAR(far->PendingForce().y, 5, 1e-5);
}

TEST_F(ToolkitTest, InteractableColourSpreadsTheButtonAlpha) {
    auto* buttonGo = GameObject::Create("Buy");
    auto* image = buttonGo->AddComponent<Image>();
    image->Colour = {1, 0, 0, 0.4f};
    auto* button = buttonGo->AddComponent<Button>();
    auto* label = GameObject::Create("Label", buttonGo->transform())->AddComponent<Text>();
    label->Colour = {0, 1, 0, 1};
    // The icon hangs under the label, not under the button, so the alpha has to reach deeper than
    // direct children. The label's own red, green and blue are kept.
    auto* icon = GameObject::Create("Icon", label->transform())->AddComponent<Image>();
    PylonEngineExtension::SetInteractableColor(button);
    EXPECT_EQ(label->Colour, Color(0, 1, 0, 0.4f));
    EXPECT_FLOAT_EQ(icon->Colour.a, 0.4f);
}

// The keys are 1 at 0 s and 2 at 1 s, so the x scale is 1 + t, and normalized time equals seconds.
std::shared_ptr<AnimationClip> NumClip() {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Num";
    clip->AddCurve("", "localScale.x", {{0, 1}, {1, 2}});
    return clip;
}

TEST_F(ToolkitTest, LegacyAnimationHelpers) {
    auto* go = GameObject::Create("Num");
    auto* anim = go->AddComponent<Animation>();
    // Turned off so that the clip moves only when the helpers below move it.
    anim->playAutomatically = false;
    anim->SetClip(NumClip());
    // Applies the pose at half time, 1 + 0.5 = 1.5, without starting playback; the step after it
    // proves that the pose then holds.
    PylonEngineExtension::MoveToNormalizedTime(anim, 0.5f);
    EXPECT_FLOAT_EQ(go->transform()->LocalScale().x, 1.5f);
    EXPECT_FALSE(anim->IsPlaying());
    engine.Step(0.25f);
    EXPECT_FLOAT_EQ(go->transform()->LocalScale().x, 1.5f);

    // Leaves the state well into the clip first: playing on from 0.75 would not give 1.25 after a
    // quarter second, only a rewind to 0 does.
    anim->DefaultState()->SetNormalizedTime(0.75f);
    PylonEngineExtension::PlayFromStart(anim);
    EXPECT_TRUE(anim->IsPlaying("Num"));
    engine.Step(0.25f);
    EXPECT_FLOAT_EQ(go->transform()->LocalScale().x, 1.25f);
}

TEST_F(ToolkitTest, AutoDesactiveRemovesOnRealTimeWhileTimeIsFrozen) {
    auto* go = GameObject::Create("Toast");
    auto* ad = go->AddComponent<AutoDesactive>();
    ad->IgnoreTimeScale = true;
    Ref<GameObject> ref(go);
    Time::SetTimeScale(0);
    ad->Init();
    // 50 frames are 0.83 s and 65 are 1.08 s, so the default delay must end between them. With the
    // scale at 0 no game time passes, so only real time can bring the removal.
    engine.Run(50, 1.0f / 60.0f);
    EXPECT_TRUE(ref);
    engine.Run(15, 1.0f / 60.0f);
    EXPECT_FALSE(ref);
}

TEST_F(ToolkitTest, AutoDesactiveReactsToAnimationEventsAndDeactivation) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Pop";
    // AddEvent hands back the event it stored, so the parameter is set in place.
    clip->AddEvent(0.25f, "OnAnimationPlayFinished").intParameter = 1;
    auto* a = GameObject::Create("A");
    a->AddComponent<AutoDesactive>()->DismissByAnimEvent = true;
    a->AddComponent<Animation>()->SetClip(clip);
    a->GetComponent<Animation>()->Play();
    auto* b = GameObject::Create("B");
    b->AddComponent<AutoDesactive>()->DismissWhenInvisible = true;
    auto* c = GameObject::Create("C");
    // The control: it is deactivated just like B but without DismissWhenInvisible, and must
    // survive.
    c->AddComponent<AutoDesactive>();
    Ref<GameObject> ra(a), rb(b), rc(c);
    b->SetActive(false);
    c->SetActive(false);
    // 20 frames are 0.33 s, past the clip event at 0.25 s.
    engine.Run(20, 1.0f / 60.0f);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
    EXPECT_TRUE(rc);
}

TEST_F(ToolkitTest, AutoDestroyWaitsItsDelayOfGameTime) {
    auto* go = GameObject::Create("Fx");
    go->AddComponent<AutoDestroy>(); // 0.3 s
    Ref<GameObject> ref(go);
    // 17 frames are 0.283 s and 19 are 0.317 s, either side of the delay. Frame 18 falls on 0.3 s
    // itself, where rounding could decide either way, so it is not tested.
    engine.Run(17, 1.0f / 60.0f);
    EXPECT_TRUE(ref);
    engine.Run(2, 1.0f / 60.0f);
    EXPECT_FALSE(ref);
}

TEST_F(ToolkitTest, AnimationEventForwardsClipEventsToItsLists) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "End";
    // The event name picks the method to call, and each of the three passes a different argument:
    // an int, a string or none. Their times differ, so the order of the recorded lines is fixed.
    clip->AddEvent(0.1f, "OnAnimFinishedMsgid").intParameter = 7;
    clip->AddEvent(0.2f, "OnAnimFinishedMsg").stringParameter = "done";
    clip->AddEvent(0.3f, "OnAnimFinished");
    auto* go = GameObject::Create("E");
    auto* ev = go->AddComponent<AnimationEvent>();
    std::vector<std::string> got;
    auto c1 = ev->onAnimFinishedMsgid.Connect([&](int id) { got.push_back("id " + std::to_string(id)); });
    auto c2 = ev->onAnimFinishedMsg.Connect([&](const std::string& m) { got.push_back("msg " + m); });
    auto c3 = ev->onAnimFinished.Connect([&] { got.push_back("finished"); });
    go->AddComponent<Animation>()->SetClip(clip);
    go->GetComponent<Animation>()->Play();
    // 0.5 s of playing covers the last event at 0.3 s.
    engine.Run(30, 1.0f / 60.0f);
    EXPECT_EQ(got, (std::vector<std::string>{"id 7", "msg done", "finished"}));
}

} // namespace
