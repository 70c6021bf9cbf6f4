// Running tweens and sequences must not touch the heap frame after frame.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "support/AllocationCounter.h"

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
    bl::test::AllocationCounter allocs;
    engine.Run(120);
    EXPECT_EQ(allocs.Stop(), 0);
    EXPECT_TRUE(s.IsActive());
}
