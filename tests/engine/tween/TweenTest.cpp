/*
 * Checks tweens, sequences and ease curves by stepping a real engine with chosen frame lengths and
 * reading the values the setters write. The fixture supplies the engine, one animated float and a
 * log of strings, so a test builds a tween, runs frames, then compares the float, the log order
 * and the handle's active state. Starting values are read late and callbacks run inside the step,
 * so the place of each Step or Run call matters. The ease tests at the end call EaseValue directly
 * and need no engine.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"

using namespace bl;

namespace {

// Frames of 0.25 s keep every sum exact in float.
constexpr float kDt = 0.25f;

// The tween lambdas capture this, so value must outlive the steps that run them; being a fixture
// member, it does.
class TweenTest : public ::testing::Test {
protected:
    // The time scale is static state that outlasts a test; left at 0 it would freeze the scaled
    // tweens of the next one.
    void TearDown() override { Time::SetTimeScale(1); }
    Engine engine;
    float value = 0;
    std::vector<std::string> log;

    // Linear is set explicitly because the default ease is OutQuad, and the half-way values
    // expected below are plain proportions of the duration.
    Tween ValueTo(float end, float duration) {
        return Tweens::To([this] { return value; }, [this](float v) { value = v; }, end, duration).SetEase(Ease::Linear);
    }
};

// The start is read on the first frame, not at creation: from 4 towards 6, a quarter of the way is
// 4.5, where a start of 2 would give 3. The last four frames show that a finished tween doesn't
// complete again.
TEST_F(TweenTest, ReadsStartWhenStartingAndEndsExactlyWithOneCompletion) {
    value = 2;
    int completions = 0;
    Tween t = ValueTo(6, 1).OnComplete([&] { ++completions; });
    value = 4; // changed before the first frame: the tween starts from here
    engine.Step(kDt);
    EXPECT_FLOAT_EQ(value, 4.5f);
    engine.Run(3, kDt);
    EXPECT_FLOAT_EQ(value, 6);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsActive());
    engine.Run(4, kDt);
    EXPECT_EQ(completions, 1);
}

// Two frames use up the 0.5 s delay without touching the value. The third is 0.25 s into a 0.5 s
// tween, hence 0.5.
TEST_F(TweenTest, DelayHoldsTheValueUntilItPasses) {
    Tween t = ValueTo(1, 0.5f).SetDelay(0.5f);
    engine.Run(2, kDt);
    EXPECT_FLOAT_EQ(value, 0);
    EXPECT_TRUE(t.IsActive());
    engine.Step(kDt);
    EXPECT_FLOAT_EQ(value, 0.5f);
}

// Join starts with the previously appended tween, so the timeline is: tweens at 0, interval from
// 0.5 to 1, callback at 1, last tween from 1 to 1.5. The inserted callback is added last yet logs
// before "first done", because its time of 0.25 decides the order.
TEST_F(TweenTest, SequenceRunsAppendsJoinsInsertsIntervalsAndCallbacksInOrder) {
    float other = 0;
    Sequence s = Tweens::NewSequence();
    // A callback at time 0 runs before the first tween writes, so it logs 0 although the same step
    // moves the value to 0.5.
    s.AppendCallback([&] { log.push_back("begin@" + std::to_string(value)); })
        .Append(ValueTo(1, 0.5f).OnComplete([&] { log.push_back("first done"); }))
        .Join(Tweens::To([&] { return other; }, [&](float v) { other = v; }, 10, 0.25f).SetEase(Ease::Linear))
        .AppendInterval(0.5f)
        .AppendCallback([&] { log.push_back("after interval@" + std::to_string(value)); })
        .Append(ValueTo(3, 0.5f))
        .InsertCallback(0.25f, [&] { log.push_back("inserted"); })
        .OnComplete([&] { log.push_back("sequence done"); });
    EXPECT_FLOAT_EQ(s.Duration(), 1.5f);

    engine.Step(kDt); // 0.25: joined tween ends, first tween half-way, insert at 0.25 fires
    EXPECT_FLOAT_EQ(other, 10);
    EXPECT_FLOAT_EQ(value, 0.5f);
    engine.Run(3, kDt); // 1.0: interval over
    EXPECT_FLOAT_EQ(value, 1);
    engine.Run(2, kDt); // 1.5: the appended tween started from 1, where the first ended
    EXPECT_FLOAT_EQ(value, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"begin@0.000000", "inserted", "first done", "after interval@1.000000",
                                             "sequence done"}));
    EXPECT_FALSE(s.IsActive());
}

// A 2 s frame overshoots the whole 1 s sequence. The callback must still see 5, the exact end of
// the first tween, before the second one takes the value to 1.
TEST_F(TweenTest, OneLongFrameCrossesSequenceItemsInTimelineOrder) {
    Sequence s = Tweens::NewSequence();
    s.Append(ValueTo(5, 0.5f)).AppendCallback([&] { log.push_back("mid@" + std::to_string(value)); }).Append(ValueTo(1, 0.5f));
    engine.Step(2.0f);
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"mid@5.000000"}));
}

// A plain Kill leaves the value where one frame put it, a quarter of 8, and raises no completion.
TEST_F(TweenTest, KillWhereItStandsVersusComplete) {
    int completions = 0;
    Tween a = ValueTo(8, 1).OnComplete([&] { ++completions; });
    engine.Step(kDt);
    a.Kill();
    engine.Run(4, kDt);
    EXPECT_FLOAT_EQ(value, 2);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(a.IsActive());

    Tween b = ValueTo(-4, 1).SetDelay(10).OnComplete([&] { ++completions; });
    // No step follows, so both the jump to -4 and the completion must happen inside this call,
    // despite the 10 s delay.
    b.Kill(true); // not even started: jumps to the end from the current value
    EXPECT_FLOAT_EQ(value, -4);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, KilledSequenceStopsItsRemainingCallbacksAndCompletedOneRunsThem) {
    Sequence s = Tweens::NewSequence();
    s.Append(ValueTo(1, 0.5f)).AppendCallback([&] { log.push_back("cb"); });
    engine.Step(kDt);
    // A copied handle refers to the same sequence: killing the copy stops s.
    Sequence copy = s;
    copy.Kill();
    engine.Run(4, kDt);
    EXPECT_TRUE(log.empty());
    EXPECT_FLOAT_EQ(value, 0.5f);

    Sequence t = Tweens::NewSequence();
    t.Append(ValueTo(7, 0.5f)).AppendCallback([&] { log.push_back("cb2"); });
    // Completing runs the items still to come, so value reaches 7 and the callback logs before
    // Kill returns.
    t.Kill(true);
    EXPECT_FLOAT_EQ(value, 7);
    EXPECT_EQ(log, (std::vector<std::string>{"cb2"}));
}

// SetUpdate(true) puts a tween on unscaled time. Both last 0.5 s, but at scale 0 only the unscaled
// one finishes in two frames.
TEST_F(TweenTest, UnscaledTweensRunWhileTimeIsFrozen) {
    float scaled = 0;
    Tweens::To([&] { return scaled; }, [&](float v) { scaled = v; }, 1, 0.5f);
    Tween u = ValueTo(1, 0.5f).SetUpdate(true);
    Time::SetTimeScale(0);
    engine.Run(2, kDt);
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_FALSE(u.IsActive());
    EXPECT_FLOAT_EQ(scaled, 0);
}

// With no duration to wait for, one step must run the callback even though scaled time doesn't
// advance.
TEST_F(TweenTest, ZeroLengthUnscaledCallbackSequenceRunsOnTheFirstFrameAtTimeScaleZero) {
    Sequence s = Tweens::NewSequence();
    s.AppendCallback([&] { log.push_back("flash off"); }).SetUpdate(true);
    Time::SetTimeScale(0);
    engine.Step(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"flash off"}));
}

// Destroying the target ends the tween without OnComplete and also removes it from the active
// count.
TEST_F(TweenTest, TweenDiesSilentlyWithItsTarget) {
    auto* go = GameObject::Create("Coin");
    int completions = 0;
    Tween t = Tweens::LocalMove(go->transform(), Vec3(4, 0, 0), 1).SetEase(Ease::Linear).OnComplete([&] {
        ++completions;
    });
    engine.Step(kDt);
    EXPECT_FLOAT_EQ(go->transform()->LocalPosition().x, 1);
    GameObject::Destroy(go);
    engine.Step(kDt); // destroyed at the end of this frame
    EXPECT_FALSE(t.IsActive());
    engine.Run(4, kDt);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// The count of 2 covers a tween made on a's transform and one tied to a by SetTarget. Passing a
// component with true works too, and puts b at its end position at once.
TEST_F(TweenTest, KillByTargetFindsTweensOfTheObjectAndItsComponents) {
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B");
    Tween onTransform = Tweens::Move(a->transform(), Vec3(1), 1);
    Tween onObject = ValueTo(1, 1).SetTarget(a);
    Tween other = Tweens::Move(b->transform(), Vec3(1), 1);
    EXPECT_EQ(Tweens::Kill(a), 2);
    EXPECT_FALSE(onTransform.IsActive());
    EXPECT_FALSE(onObject.IsActive());
    EXPECT_TRUE(other.IsActive());
    EXPECT_EQ(Tweens::Kill(b->transform(), true), 1);
    EXPECT_EQ(b->transform()->Position(), Vec3(1));
}

// At 0.75 s both values are 0.5, one rising again and the other falling back. Only the last frame
// tells the loop types apart: 1 for Restart, 0 for Yoyo.
TEST_F(TweenTest, LoopsRestartAndYoyo) {
    float yoyo = 0;
    ValueTo(1, 0.5f).SetLoops(2, LoopType::Restart);
    Tween y = Tweens::To([&] { return yoyo; }, [&](float v) { yoyo = v; }, 1, 0.5f)
                  .SetEase(Ease::Linear)
                  .SetLoops(2, LoopType::Yoyo);
    engine.Run(3, kDt); // 0.75 s: second loop half-way
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_FLOAT_EQ(yoyo, 0.5f);
    engine.Step(kDt);
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_FLOAT_EQ(yoyo, 0);
    EXPECT_FALSE(y.IsActive());
}

// Half-way, OutQuad gives 1 - 0.5 * 0.5 = 0.75 and InQuad gives 0.5 * 0.5 = 0.25. The default is
// static, so it is set back for the tests that follow.
TEST_F(TweenTest, DefaultEaseIsOutQuadAndSettable) {
    EXPECT_EQ(Tweens::DefaultEase(), Ease::OutQuad);
    Tweens::To([this] { return value; }, [this](float v) { value = v; }, 1, 1);
    engine.Step(0.5f);
    EXPECT_FLOAT_EQ(value, 0.75f);
    Tweens::SetDefaultEase(Ease::InQuad);
    float v2 = 0;
    Tweens::To([&] { return v2; }, [&](float v) { v2 = v; }, 1, 1);
    engine.Step(0.5f);
    Tweens::SetDefaultEase(Ease::OutQuad);
    EXPECT_FLOAT_EQ(v2, 0.25f);
}

// The loop walks the enumerators as consecutive integers, so a curve placed after InOutBounce
// would not be checked.
TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 0), 0, 1e-5) << "ease " << e;
        EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 1), 1, 1e-5) << "ease " << e;
    }
}

// Expected values follow from the formulas: InOutQuad at 0.25 is 2 * 0.0625 = 0.125, and InExpo at
// 0.5 is 2 to the power -5 = 0.03125. InBack dips below zero before it rises.
TEST(EaseTest, Midpoints) {
    struct Case {
        Ease ease;
        float t, expected;
    } cases[] = {
        {Ease::Linear, 0.3f, 0.3f},     {Ease::InQuad, 0.5f, 0.25f},    {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InCubic, 0.5f, 0.125f}, {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutSine, 0.5f, 0.5f},  {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::InBack, 0.5f, -0.0876975f},
    };
    for (const auto& c : cases) EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5) << static_cast<int>(c.ease);
    EXPECT_GT(EaseValue(Ease::OutBack, 0.8f), 1.0f); // overshoots
}

} // namespace
