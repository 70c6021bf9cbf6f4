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

// Pedestrians and traffic cars are switched on and off as the bus passes: a
// switched hierarchy (children, grandchildren, behaviours that switch another
// object from their callbacks) must not touch the heap either.
class Switcher : public Behaviour {
public:
    // Weak: the engine's teardown may destroy the other hierarchy first.
    Ref<GameObject> other;
    void OnEnable() override {
        if (other) other->SetActive(true);
    }
    void OnDisable() override {
        if (other) other->SetActive(false);
    }
};

TEST(NoAllocTest, SwitchingHierarchiesOnAndOffAllocatesNothing) {
    Engine engine;
    auto build = [](const char* name) {
        auto* root = GameObject::Create(name);
        for (int i = 0; i < 6; ++i) {
            auto* child = GameObject::Create("child", root->transform());
            child->AddComponent<Spinner>();
            for (int k = 0; k < 4; ++k)
                GameObject::Create("leaf", child->transform())->AddComponent<Spinner>();
        }
        return root;
    };
    GameObject* walker = build("Walker");
    GameObject* car = build("Car");
    walker->transform()->GetChild(2)->gameObject()->AddComponent<Switcher>()->other = Ref<GameObject>(car);
    for (int i = 0; i < 4; ++i) { // warm up
        walker->SetActive(i % 2 == 1);
        engine.Step(1.0f / 60.0f);
    }
    bl::test::AllocationCounter allocs;
    for (int i = 0; i < 1000; ++i) {
        walker->SetActive(i % 2 == 1);
        engine.Step(1.0f / 60.0f);
    }
    EXPECT_EQ(allocs.StopAll(), 0);
    EXPECT_TRUE(walker->ActiveInHierarchy());
    EXPECT_TRUE(car->transform()->GetChild(5)->GetChild(3)->gameObject()->ActiveInHierarchy())
        << "the callback switched the other hierarchy back on";
}

} // namespace
