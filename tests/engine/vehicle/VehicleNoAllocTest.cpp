// A driving frame (behaviours, physics tick with the bus, trigger passes, interpolation)
// must not touch the heap from our code. Bullet allocates a little for each new
// overlapping pair (its compound algorithm's child arrays); that is bounded per pair
// and counted separately.
#include <atomic>
#include <cstdlib>

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/vehicle/OnScreenControls.h"
#include "engine/vehicle/VehicleController.h"
#include "support/AllocationCounter.h"

namespace {
std::atomic<long> g_bulletAllocs{0};
void* BulletAlloc(size_t n) {
    if (bl::test::AllocationCounter::Armed()) g_bulletAllocs.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void BulletFree(void* p) { std::free(p); }
} // namespace

namespace bl {
namespace {

struct GateCounter : Behaviour {
    int entered = 0;
    void OnTriggerEnter(Collider&) override { ++entered; }
};

TEST(VehicleNoAllocTest, SteadyDrivingFramesDoNotAllocate) {
    btAlignedAllocSetCustom(BulletAlloc, BulletFree);
    {
        Engine engine;
        auto* ground = GameObject::Create("Ground");
        ground->transform()->SetPosition({0, -1, 0});
        ground->AddComponent<BoxCollider>()->SetSize({2000, 2, 2000});
        for (int i = 0; i < 20; ++i) {
            auto* gate = GameObject::Create("Gate");
            gate->transform()->SetPosition({0, 1.5f, 20.0f + i * 15.0f});
            auto* box = gate->AddComponent<BoxCollider>();
            box->SetSize({30, 3, 1});
            box->SetIsTrigger(true);
        }
        auto* controls = GameObject::Create("Controls")->AddComponent<OnScreenControls>();
        auto* bus = GameObject::Create("Bus");
        bus->transform()->SetPosition({0, 1.05f, 0});
        auto* vc = bus->AddComponent<VehicleController>();
        auto* gates = bus->AddComponent<GateCounter>();
        vc->SetTopSpeed(30);
        controls->Inputs.Throttle = 1;
        engine.Run(240, 1.0f / 60.0f); // warm up: first gate passes size the pair lists

        g_bulletAllocs = 0;
        int gatesBefore = gates->entered;
        test::AllocationCounter allocs;
        for (int f = 0; f < 600; ++f) {
            controls->Inputs.Steer = ((f / 90) % 2) ? 0.15f : -0.15f;
            vc->SetTopSpeed(30); // written every frame, as the game does
            engine.Step(1.0f / 60.0f);
        }
        const long heapAllocs = allocs.Stop();
        int newPairs = gates->entered - gatesBefore;
        EXPECT_EQ(heapAllocs, 0);
        EXPECT_GE(newPairs, 3);
        EXPECT_LE(g_bulletAllocs.load(), 5L * newPairs);
        EXPECT_GT(vc->SpeedKmh(), 20.0f);
        EXPECT_GT(bus->transform()->Position().z, 60.0f) << "the frames drove through gates";
    }
    btAlignedAllocSetCustom(nullptr, nullptr);
}

} // namespace
} // namespace bl
