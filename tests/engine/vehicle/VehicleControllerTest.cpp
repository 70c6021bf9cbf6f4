#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/vehicle/OnScreenControls.h"
#include "engine/vehicle/VehicleComponents.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleLight.h"

namespace bl {
namespace {

struct BusProbe : Behaviour {
    int hits = 0;
    Collider* lastOther = nullptr;
    void OnCollisionEnter(const Collision& c) override {
        ++hits;
        lastOther = c.Other;
    }
};

struct FinishProbe : Behaviour {
    std::vector<GameObject*> entered;
    void OnTriggerEnter(Collider& other) override { entered.push_back(other.gameObject()); }
};

class VehicleControllerTest : public ::testing::Test {
protected:
    Engine engine;
    GameObject* bus = nullptr;
    VehicleController* vc = nullptr;
    OnScreenControls* controls = nullptr;

    void SetUp() override {
        auto* ground = GameObject::Create("Ground");
        ground->transform()->SetPosition({0, -1, 0});
        ground->AddComponent<BoxCollider>()->SetSize({1000, 2, 1000});
        controls = GameObject::Create("Controls")->AddComponent<OnScreenControls>();
        controls->SetEnabled(false); // the game keeps it disabled and writes the record

        bus = GameObject::Create("Bus");
        bus->transform()->SetPosition({0, 1.05f, 0});
        vc = bus->AddComponent<VehicleController>();
        Frames(60);
    }
    void Frames(int n) { engine.Run(n, 1.0f / 60.0f); }
};

TEST_F(VehicleControllerTest, DrivesFromTheSharedRecordAndTheTransformFollows) {
    ASSERT_NE(vc->Sim(), nullptr);
    ASSERT_NE(bus->GetComponent<Rigidbody>(), nullptr);
    EXPECT_FLOAT_EQ(bus->GetComponent<Rigidbody>()->Mass(), 12000.0f);
    EXPECT_EQ(vc->ActiveInput(), &controls->Inputs);
    controls->Inputs.Throttle = 1;
    vc->SetTopSpeed(20);
    Frames(600);
    EXPECT_NEAR(vc->SpeedKmh(), 20.0f, 1.0f);
    EXPECT_GT(bus->transform()->Position().z, 20.0f) << "forward is +Z";
    controls->Inputs.Throttle = 0;
    controls->Inputs.Brake = 1;
    Frames(240);
    EXPECT_LT(std::fabs(vc->SpeedKmh()), 0.5f);
}

TEST_F(VehicleControllerTest, SpawningAtAStartPoseByTransformTeleportsAndHolds) {
    Quat heading = glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0));
    bus->transform()->SetPositionAndRotation({100, 1.05f, 50}, heading);
    Frames(120);
    Vec3 p = bus->transform()->Position();
    EXPECT_NEAR(p.x, 100.0f, 0.05f);
    EXPECT_NEAR(p.z, 50.0f, 0.05f);
    EXPECT_NEAR(p.y, 1.0f, 0.1f);
    controls->Inputs.Throttle = 1;
    Frames(120);
    EXPECT_GT(bus->transform()->Position().x, 101.0f) << "drives along its new heading (+X)";
}

TEST_F(VehicleControllerTest, CollisionsAndTriggersReachTheBusAndTheFinish) {
    auto* probe = bus->AddComponent<BusProbe>();
    auto* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 1.5f, 30});
    wall->AddComponent<BoxCollider>()->SetSize({10, 3, 1});
    auto* finish = GameObject::Create("Finish");
    finish->transform()->SetPosition({0, 1.5f, 15});
    auto* fbox = finish->AddComponent<BoxCollider>();
    fbox->SetSize({10, 3, 2});
    fbox->SetIsTrigger(true);
    auto* onFinish = finish->AddComponent<FinishProbe>();

    controls->Inputs.Throttle = 1;
    vc->SetTopSpeed(15);
    Frames(900);
    ASSERT_EQ(onFinish->entered.size(), 1u);
    EXPECT_EQ(onFinish->entered[0], bus) << "the chassis collider sits on the bus root";
    EXPECT_GE(probe->hits, 1);
    EXPECT_EQ(probe->lastOther, wall->GetComponent<BoxCollider>());
    EXPECT_LT(bus->transform()->Position().z, 30.0f) << "the wall stops the bus";
}

TEST_F(VehicleControllerTest, LampsSwitchTheirVisualsAndGearSoundCanBeSuppressed) {
    auto* lampObj = GameObject::Create("BrakeLamp", bus->transform());
    auto* visual = GameObject::Create("Glow", lampObj->transform());
    auto* lamp = lampObj->AddComponent<VehicleLight>();
    lamp->Lamp = VehicleLamp::Brake;
    lamp->Visuals.emplace_back(visual);
    lamp->SetRenderMode(LightRenderMode::ForceVertex);
    // Lights are gathered when the simulation starts.
    vc->SetEnabled(false);
    vc->SetEnabled(true);
    EXPECT_FALSE(visual->ActiveSelf());
    controls->Inputs.Brake = 1;
    Frames(2);
    EXPECT_TRUE(lamp->IsOn());
    EXPECT_TRUE(visual->ActiveSelf());
    controls->Inputs.Brake = 0;
    Frames(2);
    EXPECT_FALSE(visual->ActiveSelf());
    EXPECT_EQ(lamp->RenderMode(), LightRenderMode::ForceVertex);

    struct Sounds : IGearShiftSoundHook {
        int played = 0;
        void OnGearShiftSound(int, int) override { ++played; }
    } sounds;
    vc->SetGearShiftSoundHook(&sounds);
    vc->SetShiftingSoundEnabled(false);
    vc->RequestGear(-1);
    Frames(60);
    EXPECT_EQ(vc->Gear(), -1);
    EXPECT_EQ(sounds.played, 0);
    vc->SetShiftingSoundEnabled(true);
    vc->RequestGear(0);
    EXPECT_EQ(sounds.played, 1);
    vc->SetGearShiftSoundHook(nullptr);
}

TEST_F(VehicleControllerTest, DestroyingTheBusMidDriveIsSafe) {
    controls->Inputs.Throttle = 1;
    Frames(30);
    GameObject::Destroy(bus);
    Frames(30);
    auto* again = GameObject::Create("Bus2");
    again->transform()->SetPosition({0, 1.05f, 0});
    auto* vc2 = again->AddComponent<VehicleController>();
    Frames(120);
    EXPECT_GT(vc2->SpeedKmh(), 3.0f);
}

TEST_F(VehicleControllerTest, WheelVisualsSitOnTheSuspension) {
    std::vector<GameObject*> wheels;
    for (const char* name : {"FL", "FR", "RL", "RR"}) {
        wheels.push_back(GameObject::Create(name, bus->transform()));
        vc->WheelVisuals.emplace_back(wheels.back()->transform());
    }
    Frames(2);
    for (int i = 0; i < 4; ++i) {
        Vec3 p = wheels[i]->transform()->Position();
        EXPECT_NEAR(p.y, vc->Settings.WheelRadius, 0.05f) << i << ": the wheel touches the road";
        EXPECT_NEAR(p.z, i < 2 ? 3.0f : -3.0f, 0.01f) << i;
        EXPECT_NEAR(p.x, i % 2 == 0 ? 1.05f : -1.05f, 0.01f) << i << ": left is +X";
    }
    controls->Inputs.Steer = 1;
    Frames(60);
    // The wheel's own X (its axle, unaffected by rolling) turns with the steering:
    // heading towards -X (right) swings the axle's +X end forward.
    Vec3 axle = wheels[0]->transform()->Rotation() * Vec3(1, 0, 0);
    EXPECT_GT(axle.z, 0.3f) << "front wheels point right when steering right";
    Vec3 rearAxle = wheels[2]->transform()->Rotation() * Vec3(1, 0, 0);
    EXPECT_NEAR(rearAxle.z, 0.0f, 0.05f) << "rear wheels do not steer";
}

TEST(VehicleRegistryTest, RegistersTheComponents) {
    ComponentRegistry& r = ComponentRegistry::Get();
    RegisterVehicleComponents(r);
    ASSERT_NE(r.Find("VehicleController"), nullptr);
    EXPECT_NE(r.Find("VehicleController")->FindField("topSpeed"), nullptr);
    EXPECT_NE(r.Find("OnScreenControls"), nullptr);
    ASSERT_NE(r.Find("VehicleLight"), nullptr);
    EXPECT_NE(r.Find("VehicleLight")->FindField("renderMode"), nullptr);
}

} // namespace
} // namespace bl
