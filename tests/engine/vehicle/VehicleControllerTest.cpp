/*
 * Drives a complete bus object through the engine loop and checks what a game sees of it:
 * transform, collision callbacks, lamps, wheel visuals and sounds. Tests write driver input into
 * the controls' shared record, run frames, then read the controller or the scene objects. The
 * fixture creates ground, controls and bus in that order and lets the bus settle, so each fixture
 * test begins with a standing vehicle.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/vehicle/OnScreenControls.h"
#include "engine/vehicle/VehicleComponents.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleLight.h"

namespace bl {
namespace {

// Added to the bus root to show that contacts of the physics body arrive at behaviours on that
// object. It keeps the latest collider, so a test that compares lastOther depends on the wall
// being the last new contact.
struct BusProbe : Behaviour {
    int hits = 0;
    Collider* lastOther = nullptr;
    void OnCollisionEnter(const Collision& c) override {
        ++hits;
        lastOther = c.Other;
    }
};

// Stores each entry instead of a flag, so a trigger reported twice for one pass shows up as a
// second element.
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
        // The box is 2 m high and centred at y = -1, which puts the road surface at y = 0.
        ground->AddComponent<BoxCollider>()->SetSize({1000, 2, 1000});
        controls = GameObject::Create("Controls")->AddComponent<OnScreenControls>();
        controls->SetEnabled(false); // the game keeps it disabled and writes the record

        bus = GameObject::Create("Bus");
        // Spawned slightly above its resting height of about 1 m, so the body drops onto the
        // springs.
        bus->transform()->SetPosition({0, 1.05f, 0});
        vc = bus->AddComponent<VehicleController>();
        // One second of simulation lets the suspension settle before a test takes its first
        // reading.
        Frames(60);
    }
    void Frames(int n) { engine.Run(n, 1.0f / 60.0f); }
};

TEST_F(VehicleControllerTest, DrivesFromTheSharedRecordAndTheTransformFollows) {
    ASSERT_NE(vc->Sim(), nullptr);
    ASSERT_NE(bus->GetComponent<Rigidbody>(), nullptr);
    EXPECT_FLOAT_EQ(bus->GetComponent<Rigidbody>()->Mass(), 12000.0f);
    // The controller points at the record inside the component, so later writes to
    // controls->Inputs reach it without another call, even though the component is disabled.
    EXPECT_EQ(vc->ActiveInput(), &controls->Inputs);
    controls->Inputs.Throttle = 1;
    vc->SetTopSpeed(20);
    // Ten seconds is enough to reach the limit and hold it: 20 km/h is about 5.6 m/s, so the bus
    // has also covered well over the 20 m checked below.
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
    // A turn of 90 degrees about +Y carries the forward axis from +Z to +X. The pose is written to
    // the transform, not to the body, and has to survive the following physics ticks.
    bus->transform()->SetPositionAndRotation({100, 1.05f, 50}, heading);
    Frames(120);
    Vec3 p = bus->transform()->Position();
    EXPECT_NEAR(p.x, 100.0f, 0.05f);
    EXPECT_NEAR(p.z, 50.0f, 0.05f);
    EXPECT_NEAR(p.y, 1.0f, 0.1f);
    // Driving off proves that the body itself took the new heading, since a moved transform alone
    // would still travel along +Z.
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
    // The trigger spans z = 14 to 16 and the wall begins at z = 29.5, so the bus has to cross the
    // finish before it can hit the wall.
    finish->transform()->SetPosition({0, 1.5f, 15});
    auto* fbox = finish->AddComponent<BoxCollider>();
    fbox->SetSize({10, 3, 2});
    fbox->SetIsTrigger(true);
    auto* onFinish = finish->AddComponent<FinishProbe>();

    controls->Inputs.Throttle = 1;
    vc->SetTopSpeed(15);
    // At most 15 km/h, or about 4.2 m/s, for 15 s gives a range of some 60 m, enough to reach the
    // wall with time left to push against it.
    Frames(900);
    // Asserted before the element is read below; exactly one entry also means the crossing was not
    // reported again by another part of the bus.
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
    // Disabling and enabling restarts the simulation, which makes it pick up the lamp added after
    // SetUp. The visual is then switched off, because the brake is not pressed.
    vc->SetEnabled(true);
    EXPECT_FALSE(visual->ActiveSelf());
    controls->Inputs.Brake = 1;
    Frames(2);
    EXPECT_TRUE(lamp->IsOn());
    EXPECT_TRUE(visual->ActiveSelf());
    controls->Inputs.Brake = 0;
    Frames(2);
    EXPECT_FALSE(visual->ActiveSelf());
    // Switching the lamp must leave the render mode chosen above untouched.
    EXPECT_EQ(lamp->RenderMode(), LightRenderMode::ForceVertex);

    struct Sounds : IGearShiftSoundHook {
        int played = 0;
        void OnGearShiftSound(int, int) override { ++played; }
    } sounds;
    vc->SetGearShiftSoundHook(&sounds);
    vc->SetShiftingSoundEnabled(false);
    vc->RequestGear(-1);
    // Long enough for the silent shift to finish, so that the next request starts from reverse and
    // is a real gear change.
    Frames(60);
    EXPECT_EQ(vc->Gear(), -1);
    EXPECT_EQ(sounds.played, 0);
    vc->SetShiftingSoundEnabled(true);
    vc->RequestGear(0);
    // No frame runs between the request and this check: the hook is called from within
    // RequestGear, unlike the built-in sound, which starts when the shift completes.
    EXPECT_EQ(sounds.played, 1);
    // The hook is a local object and the controller outlives it, so it has to be detached before
    // the test returns.
    vc->SetGearShiftSoundHook(nullptr);
}

TEST_F(VehicleControllerTest, DestroyingTheBusMidDriveIsSafe) {
    controls->Inputs.Throttle = 1;
    Frames(30);
    GameObject::Destroy(bus);
    // Stepping on after the destruction would expose a body or callback still tied to the old bus.
    Frames(30);
    auto* again = GameObject::Create("Bus2");
    again->transform()->SetPosition({0, 1.05f, 0});
    auto* vc2 = again->AddComponent<VehicleController>();
    // Throttle is still 1 in the shared record, so the second bus drives off without any new
    // input.
    Frames(120);
    EXPECT_GT(vc2->SpeedKmh(), 3.0f);
}

TEST_F(VehicleControllerTest, WheelVisualsSitOnTheSuspension) {
    std::vector<GameObject*> wheels;
    // The order matters: the controller matches visuals to wheels by index, front pair first and
    // left before right. The checks below use i < 2 for the front axle and an even i for the left
    // side.
    for (const char* name : {"FL", "FR", "RL", "RR"}) {
        wheels.push_back(GameObject::Create(name, bus->transform()));
        vc->WheelVisuals.emplace_back(wheels.back()->transform());
    }
    Frames(2);
    for (int i = 0; i < 4; ++i) {
        Vec3 p = wheels[i]->transform()->Position();
        // With the road at y = 0, a wheel that touches it has its centre one radius up.
        EXPECT_NEAR(p.y, vc->Settings.WheelRadius, 0.05f) << i << ": the wheel touches the road";
        EXPECT_NEAR(p.z, i < 2 ? 3.0f : -3.0f, 0.01f) << i;
        EXPECT_NEAR(p.x, i % 2 == 0 ? 1.05f : -1.05f, 0.01f) << i << ": left is +X";
    }
    controls->Inputs.Steer = 1;
    Frames(60);
    // The wheel's own X (its axle, unaffected by rolling) turns with the steering:
    // heading towards -X (right) swings the axle's +X end forward.
    Vec3 axle = wheels[0]->transform()->Rotation() * Vec3(1, 0, 0);
    // The z part of the turned axle is the sine of the steering angle, so 0.3 stands for roughly
    // 17 degrees.
    EXPECT_GT(axle.z, 0.3f) << "front wheels point right when steering right";
    Vec3 rearAxle = wheels[2]->transform()->Rotation() * Vec3(1, 0, 0);
    EXPECT_NEAR(rearAxle.z, 0.0f, 0.05f) << "rear wheels do not steer";
}

TEST_F(VehicleControllerTest, EngineSoundIsSilentWhenTheGameZeroesAllThreeVolumes) {
    AudioSource* engineSound = vc->EngineSoundSource();
    ASSERT_NE(engineSound, nullptr);
    ASSERT_NE(engineSound->Clip(), nullptr) << "the generated engine loop is in the build's assets";
    EXPECT_TRUE(engineSound->Loop());
    vc->EngineIdleVolume = vc->EngineMinVolume = vc->EngineMaxVolume = 0;
    controls->Inputs.Throttle = 1;
    // Checked frame by frame, since a short audible blip while the revs rise would be missed by
    // one check at the end.
    for (int i = 0; i < 240; ++i) {
        Frames(1);
        ASSERT_EQ(engineSound->EffectiveVolume(), 0.0f) << "frame " << i;
    }
    // Guards against a false pass: a stalled engine would be silent as well.
    EXPECT_GT(vc->EngineRpm(), vc->Settings.IdleRpm + 100) << "the engine works, it is only silent";
}

TEST_F(VehicleControllerTest, EngineSoundIdlesThenRisesWithRpm) {
    AudioSource* engineSound = vc->EngineSoundSource();
    ASSERT_NE(engineSound, nullptr);
    ASSERT_TRUE(engineSound->IsPlaying()) << "the bus stands with its engine idling";
    EXPECT_NEAR(engineSound->EffectiveVolume(), vc->EngineIdleVolume, 1e-4f);

    controls->Inputs.Throttle = 1;
    // Rpm comes first in the pair so that the default ordering sorts the samples by rpm.
    std::vector<std::pair<float, float>> rpmAndVolume;
    for (int i = 0; i < 600; ++i) {
        Frames(1);
        if (i < 2) continue; // the throttle reaches the engine with the next tick
        const float v = engineSound->EffectiveVolume();
        EXPECT_NEAR(v, vc->EngineSoundVolume(), 1e-4f) << "frame " << i;
        EXPECT_GE(v, vc->EngineMinVolume - 1e-4f) << "frame " << i;
        EXPECT_LE(v, vc->EngineMaxVolume + 1e-4f) << "frame " << i;
        rpmAndVolume.emplace_back(vc->EngineRpm(), v);
    }
    // Gear changes make the revs rise and fall over time. Sorting by rpm allows neighbours to be
    // compared, so the loop below tests volume as a function of rpm and not of time.
    std::sort(rpmAndVolume.begin(), rpmAndVolume.end());
    ASSERT_GT(rpmAndVolume.back().first, rpmAndVolume.front().first + 300)
        << "the revs vary while accelerating";
    for (size_t i = 1; i < rpmAndVolume.size(); ++i)
        EXPECT_GE(rpmAndVolume[i].second, rpmAndVolume[i - 1].second - 1e-4f)
            << "at " << rpmAndVolume[i].first << " rpm";
    EXPECT_GT(rpmAndVolume.back().second, rpmAndVolume.front().second + 0.05f);

    vc->SetEnabled(false);
    EXPECT_EQ(engineSound->EffectiveVolume(), 0.0f) << "a disabled controller's engine is silent";
}

TEST_F(VehicleControllerTest, GearShiftSoundPlaysWhenAnAudibleShiftCompletes) {
    AudioSource* shiftSound = vc->GearShiftSoundSource();
    ASSERT_NE(shiftSound, nullptr);
    ASSERT_NE(shiftSound->Clip(), nullptr);
    // Shifts to `gear` and waits for the one-shot to end; reports whether it was heard.
    auto shiftTo = [&](int gear) {
        // The 240 frames that follow cover the shift delay and the whole clip, which is why the
        // source must be quiet again at the end.
        vc->RequestGear(gear);
        bool heard = false;
        for (int i = 0; i < 240; ++i) {
            Frames(1);
            if (!shiftSound->IsPlaying()) continue;
            heard = true;
            EXPECT_FALSE(vc->IsShifting()) << "the sound marks the end of the shift";
        }
        EXPECT_EQ(vc->Gear(), gear);
        EXPECT_FALSE(shiftSound->IsPlaying());
        return heard;
    };
    struct Case {
        bool onAtRequest, onAtEnd, heard;
    };
    // The game mutes the switch around its own gear requests and turns it back on
    // before the shift completes: that shift stays silent.
    const Case cases[] = {
        {true, true, true}, {false, false, false}, {false, true, false}, {true, false, false}};
    int gear = 0;
    for (const Case& c : cases) {
        // Alternates between -1 and 0, because requesting the engaged gear starts no shift. After
        // four cases the gear is back at 0.
        gear = gear == 0 ? -1 : 0;
        vc->SetShiftingSoundEnabled(c.onAtRequest);
        vc->RequestGear(gear);
        // Three frames are 0.05 s, well inside the shift delay, so the switch can be changed while
        // the shift is pending.
        Frames(3);
        ASSERT_TRUE(vc->IsShifting());
        vc->SetShiftingSoundEnabled(c.onAtEnd);
        bool heard = false;
        for (int i = 0; i < 120; ++i) {
            Frames(1);
            heard = heard || shiftSound->IsPlaying();
        }
        EXPECT_EQ(vc->Gear(), gear);
        EXPECT_EQ(heard, c.heard) << "on at request " << c.onAtRequest << ", at the end " << c.onAtEnd;
    }

    vc->SetShiftingSoundEnabled(true);
    EXPECT_TRUE(shiftTo(gear == 0 ? -1 : 0));

    // A game's own hook takes the sound over.
    struct Sounds : IGearShiftSoundHook {
        int played = 0;
        void OnGearShiftSound(int, int) override { ++played; }
    } sounds;
    vc->SetGearShiftSoundHook(&sounds);
    EXPECT_FALSE(shiftTo(vc->Gear() == 0 ? -1 : 0));
    // The hook was called once while the built-in source stayed quiet, so the two never sound for
    // the same shift here.
    EXPECT_EQ(sounds.played, 1);
    vc->SetGearShiftSoundHook(nullptr);
}

TEST_F(VehicleControllerTest, ACopiedVehicleKeepsOneSetOfSoundSources) {
    ComponentRegistry& r = ComponentRegistry::Get();
    // The registry is shared by the whole process and another test may have filled it already,
    // hence the lookups. Registration comes before Instantiate so the copy can be built from known
    // component types.
    if (!r.Find("Rigidbody")) RegisterPhysicsComponents(r);
    if (!r.Find("VehicleController")) RegisterVehicleComponents(r);
    GameObject* copy = GameObject::Instantiate(bus);
    // Moved 10 m aside, as the copy would otherwise start inside the original bus.
    copy->transform()->SetPosition({10, 1.05f, 0});
    Frames(60);
    auto* copyVc = copy->GetComponent<VehicleController>();
    ASSERT_NE(copyVc, nullptr);
    int holders = 0;
    for (Transform* c : copy->transform()->Children())
        holders += c->gameObject()->name == "VehicleSounds";
    EXPECT_EQ(holders, 1);
    ASSERT_NE(copyVc->EngineSoundSource(), nullptr);
    EXPECT_NE(copyVc->EngineSoundSource(), vc->EngineSoundSource());
    // One source is for the engine loop and one for the gear shift.
    EXPECT_EQ(copyVc->EngineSoundSource()->gameObject()->GetComponents<AudioSource>().size(), 2u);
    EXPECT_TRUE(copyVc->EngineSoundSource()->IsPlaying()) << "the copy's engine idles like the original's";
}

TEST(VehicleRegistryTest, RegistersTheComponents) {
    ComponentRegistry& r = ComponentRegistry::Get();
    RegisterVehicleComponents(r);
    ASSERT_NE(r.Find("VehicleController"), nullptr);
    EXPECT_NE(r.Find("VehicleController")->FindField("topSpeed"), nullptr);
    EXPECT_NE(r.Find("OnScreenControls"), nullptr);
    ASSERT_NE(r.Find("VehicleLight"), nullptr);
    // Fields are looked up by their registered names, so renaming one in the registration breaks
    // this test.
    EXPECT_NE(r.Find("VehicleLight")->FindField("renderMode"), nullptr);
}

} // namespace
} // namespace bl
