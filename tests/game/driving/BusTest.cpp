// The bus's rules on a bench (controller switched off, so its speed reads exactly
// 0 and every pedal value comes from the bus alone), its bump and fall reactions,
// and the shipped bus templates driven on real physics through the hold flag.
#include <cmath>
#include <functional>
#include <span>
#include <vector>

#include "DrivingTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/SmoothPath.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Device.h"
#include "engine/scene/SceneFormat.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleLight.h"
#include "game/core/User.h"
#include "game/driving/AudioManager.h"
#include "game/driving/Bus.h"
#include "game/driving/BusCamera.h"
#include "game/driving/CarLight.h"
#include "game/driving/VibratorAndroid.h"

using namespace bl;

namespace {

// Checks the bus from its single rules up to whole drives. The bench tests set the hold flag, the
// wheel and the guide, run frames, and read the pedals the bus wrote into the shared input record.
// BusHits adds sound and vibration to that bench and calls the collision handler directly with
// hand-made contacts. BusTemplate instead loads complete buses onto a ground box and lets physics
// move them. State carries over between the steps of a test, so the order of cases is often part
// of what is checked.
class BusBench : public drivingtest::Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        AddGamePlay();
        AddHud();
        AddSharedInput();
        auto* go = GameObject::Create("Bus");
        go->SetActive(false); // references first, as a template instance gets them
        vehicle = go->AddComponent<VehicleController>();
        // This is the limit the bus must return to after the slow start has lowered it to 3; the
        // pedal test compares against both numbers.
        vehicle->SetTopSpeed(60);
        bus = go->AddComponent<Bus>();
        bus->Vehicle = vehicle;
        bus->CarConfig = std::make_shared<CarConfig>();
        // A plain view into the config the bus shares ownership of. It stays valid as long as that
        // config object is alive, so a test that gives the bus another config must refresh it.
        config = bus->CarConfig.get();
        go->SetActive(true);
        vehicle->SetEnabled(false);
        Frames(1);
    }
    const DriverInput& In() const { return controls->Inputs; }
    void Hold(bool on) { game->SetIsHolding(on); }

    VehicleController* vehicle = nullptr;
    Bus* bus = nullptr;
    CarConfig* config = nullptr;
};

TEST_F(BusBench, WritesTheSharedRecordAndSilencesTheEngine) {
    // The same object, not a copy: this is why In() can read the bus's pedal values straight from
    // the stage's controls.
    EXPECT_EQ(bus->inputs, &controls->Inputs);
    EXPECT_FALSE(bus->IsFallDead);
    EXPECT_EQ(vehicle->EngineIdleVolume, 0);
    EXPECT_EQ(vehicle->EngineMinVolume, 0);
    EXPECT_EQ(vehicle->EngineMaxVolume, 0);
    EXPECT_EQ(vehicle->Gear(), 0);
    EXPECT_FALSE(vehicle->NeutralGear());
    // The start-up gear request is silent; the shift sound comes back 0.1 s later.
    EXPECT_FALSE(vehicle->ShiftingSoundEnabled());
    Seconds(0.12);
    EXPECT_TRUE(vehicle->ShiftingSoundEnabled());

    // An uneven value shows that the wheel reaches Steer unscaled and within one frame, without
    // the ramp that the pedals go through.
    wheel->input = 0.37f;
    Frames(1);
    EXPECT_FLOAT_EQ(In().Steer, 0.37f);
    EXPECT_FLOAT_EQ(In().Boost, 1.0f);
}

TEST_F(BusBench, PedalsFollowTheDrivingStates) {
    struct Step {
        const char* state;
        std::function<void()> act;
        float throttle, brake, handbrake, topSpeed;
    };
    // The steps act on one bus and build on each other, so they cannot be reordered. "Holding
    // still", for instance, proves that the slow start stays off only because "driving" ended it
    // first: the throttle is 0 and the limit is 60, not 3.
    const std::vector<Step> steps = {
        {"parked", [] {}, 0, 0, 1, 60},
        {"engine-start brake", [&] { bus->SetStartEngineBrake(); }, 0, 1, 1, 60},
        {"slow start", [&] { bus->SetStartEngine(); }, 1, 0, 0, 3},
        {"driving", [&] { Hold(true); }, 1, 0, 0, 60},
        // Released: at speed 0 the bus is held with the handbrake, and the slow
        // start does not come back.
        {"holding still", [&] { Hold(false); }, 0, 0, 1, 60},
    };
    for (const Step& s : steps) {
        s.act();
        Frames(2);
        EXPECT_FLOAT_EQ(In().Throttle, s.throttle) << s.state;
        EXPECT_FLOAT_EQ(In().Brake, s.brake) << s.state;
        EXPECT_FLOAT_EQ(In().Handbrake, s.handbrake) << s.state;
        EXPECT_FLOAT_EQ(vehicle->TopSpeed(), s.topSpeed) << s.state;
    }
    EXPECT_FALSE(bus->IsStartSlowMove());
}

TEST_F(BusBench, PedalRampTakesAHundredthOfASecond) {
    // 100 per second each way: a frame of 1/200 s moves a pedal half-way.
    engine->Run(1, 1.0f / 200.0f);
    // GetInput takes the current value and whether the pedal is pressed, and steps by the last
    // frame's length: 100 * 1/200 = 0.5, so 0 rises to 0.5 and 1 falls to 0.5.
    EXPECT_FLOAT_EQ(bus->GetInput(0, true), 0.5f);
    EXPECT_FLOAT_EQ(bus->GetInput(1, false), 0.5f);
    // The step is clamped at both ends: 0.9 + 0.5 would be 1.4 and gives 1, while 0.1 - 0.5 would
    // be -0.4 and gives 0.
    EXPECT_FLOAT_EQ(bus->GetInput(0.9f, true), 1.0f);
    EXPECT_FLOAT_EQ(bus->GetInput(0.1f, false), 0.0f);
}

TEST_F(BusBench, APressThatDoesNotCountBrakesAsIfReleased) {
    struct Case {
        const char* what;
        std::function<void()> block;
    };
    for (const Case& c : {Case{"stop hint holds the bus", [&] { guide->StopCarByGuide = true; }},
                          Case{"attempt over", [&] { game->GameState = GameState::Result; }}}) {
        // Both conditions are reset before one is applied. Otherwise the stop hint of the first
        // case would still block the press in the second, and the finished attempt would prove
        // nothing.
        guide->StopCarByGuide = false;
        game->GameState = GameState::Gaming;
        c.block();
        Hold(true);
        Frames(2);
        EXPECT_FLOAT_EQ(In().Throttle, 0) << c.what;
        EXPECT_FLOAT_EQ(In().Handbrake, 1) << c.what;
    }
    // The slow start goes on under a blocked press; only a press that counts ends it.
    bus->SetStartEngine();
    // The hold flag is still set from the loop above, so the hint is what keeps this press from
    // counting. Once the hint is cleared, the same press counts on the next frame without a new
    // touch.
    guide->StopCarByGuide = true;
    game->GameState = GameState::Gaming;
    Frames(2);
    EXPECT_TRUE(bus->IsStartSlowMove());
    EXPECT_FLOAT_EQ(In().Throttle, 1);
    guide->StopCarByGuide = false;
    Frames(1);
    EXPECT_FALSE(bus->IsStartSlowMove());
}

TEST_F(BusBench, ThrottleCeilingDependsOnTheWheel) {
    bus->straightCarThrottle = 0.8f;
    bus->turnedCarThrottle = 0.4f;
    Hold(true);
    struct Case {
        float wheel, ceiling;
    };
    // The two 0.01 cases pin a small dead zone around the centre: a wheel that near to straight
    // keeps the 0.8 ceiling, while 0.02 already drops to 0.4. The negative values show that the
    // side does not matter.
    for (const Case c : {Case{0, 0.8f}, Case{0.01f, 0.8f}, Case{-0.01f, 0.8f}, Case{0.02f, 0.4f},
                         Case{-0.5f, 0.4f}, Case{1, 0.4f}}) {
        wheel->input = c.wheel;
        Frames(2);
        EXPECT_FLOAT_EQ(In().Throttle, c.ceiling) << "wheel " << c.wheel;
    }
}

TEST_F(BusBench, ReleasedBusBrakesAboveBrakeLightSpeedAndHoldsAtIt) {
    Hold(true);
    Frames(2); // it has moved now
    Hold(false);
    // The speed reads exactly 0: a threshold of 0 is "at BrakeLightSpeed", one just
    // below it is "above". Braking leaves the handbrake where it was.
    struct Case {
        float brakeLightSpeed;
        float brake, handbrake;
    };
    // The order gives the handbrake its history. Driving released it, so the first case brakes
    // with 0; the second holds the bus and sets it to 1; the third brakes again with the first
    // threshold and finds it still at 1.
    for (const Case c : {Case{-0.001f, 1, 0}, Case{0, 0, 1}, Case{-0.001f, 1, 1}}) {
        config->BrakeLightSpeed = c.brakeLightSpeed;
        Frames(2);
        EXPECT_FLOAT_EQ(In().Brake, c.brake) << "threshold " << c.brakeLightSpeed;
        EXPECT_FLOAT_EQ(In().Handbrake, c.handbrake) << "threshold " << c.brakeLightSpeed;
    }
}

TEST_F(BusBench, IndicatorsFollowAWheelTurnedPastTheThreshold) {
    config->IndicatorLightOn = 0.5f;
    struct Case {
        bool hold;
        float wheel;
        IndicatorState state;
    };
    // A wheel at exactly 0.5 does not pass the threshold. The last two cases use the same wheel,
    // 0.9, so the change from Off to Right comes from the hold alone.
    for (const Case c : {Case{true, 0.6f, IndicatorState::Right}, Case{true, -0.6f, IndicatorState::Left},
                         Case{true, 0.5f, IndicatorState::Off}, Case{false, 0.9f, IndicatorState::Off},
                         Case{true, 0.9f, IndicatorState::Right}}) {
        Hold(c.hold);
        wheel->input = c.wheel;
        Frames(2);
        EXPECT_EQ(vehicle->Indicator(), c.state) << "hold " << c.hold << " wheel " << c.wheel;
    }
    // With the shipped default of 1 the wheel can never pass it.
    config->IndicatorLightOn = 1;
    wheel->input = 1;
    Frames(1);
    EXPECT_EQ(vehicle->Indicator(), IndicatorState::Off);
}

TEST_F(BusBench, GearsAndTheShiftSoundSwitch) {
    bus->SetGearR();
    EXPECT_EQ(vehicle->Gear(), -1);
    bus->SetGearD();
    EXPECT_EQ(vehicle->Gear(), 0);
    EXPECT_TRUE(vehicle->SemiAutomaticGear());
    // Longer than the 0.1 s mute, so a mute left from the setup has run out and the next check
    // sees the one requested here.
    Seconds(0.2);
    bus->DisableShiftingSoundOnce();
    EXPECT_FALSE(vehicle->ShiftingSoundEnabled());
    Seconds(0.05);
    bus->DisableShiftingSoundOnce(); // a second call restarts the 0.1 s
    // Now 0.12 s after the first call but 0.07 s after the second. The sound would be back already
    // if the first timer were still the one counting.
    Seconds(0.07);
    EXPECT_FALSE(vehicle->ShiftingSoundEnabled());
    Seconds(0.05);
    EXPECT_TRUE(vehicle->ShiftingSoundEnabled());
}

class BusHits : public BusBench {
protected:
    void SetUp() override {
        BusBench::SetUp();
        GameObject::Create("VibratorAndroid")->AddComponent<VibratorAndroid>();
        audio = GameObject::Create("AudioManager")->AddComponent<AudioManager>();
        // A long, silent "car_contact", so every played bump is still busy when counted.
        WavData silence;
        silence.SampleRate = 8000;
        silence.Channels = 1;
        silence.Samples.assign(8000 * 5, 0);
        audio->audioClips.push_back(AudioClip::Create("car_contact", silence));
        auto* wallObject = GameObject::Create("Wall");
        wall = wallObject->AddComponent<BoxCollider>();
        trigger = GameObject::Create("Finish")->AddComponent<BoxCollider>();
        trigger->SetIsTrigger(true);
        Seconds(0.5); // past the first HitDura of game time
        m_vibrations = Device::VibrationCount();
    }
    // Builds the collision on the stack and hands it to the bus directly, so no physics step is
    // involved. `contacts` may be 0 or 1, since the span covers a single local point, and the data
    // is valid just for the duration of the call.
    void Hit(Collider* other, int contacts = 1) {
        ContactPoint point;
        Collision c;
        c.Other = other;
        c.OtherObject = other->gameObject();
        c.Contacts = std::span<const ContactPoint>(&point, contacts);
        bus->OnCollisionEnter(c);
    }
    // The number of sources stands for the number of bumps played. This holds while the earlier
    // clips are still playing, which is why the clip lasts five seconds.
    int Sounds() const { return static_cast<int>(audio->audioSourceList.size()); }
    // The count belongs to Device rather than to this fixture, so the value taken at the end of
    // SetUp is subtracted to leave this test's own vibrations.
    int Vibrations() const { return Device::VibrationCount() - m_vibrations; }

    AudioManager* audio = nullptr;
    BoxCollider* wall = nullptr;
    BoxCollider* trigger = nullptr;

private:
    int m_vibrations = 0;
};

TEST_F(BusHits, BumpsCloserThanHitDuraCountOnce) {
    struct Moment {
        double after; // seconds since the previous moment
        int sounds;
    };
    // The bump at 0.2 s is refused and must not restart the interval. The third comes 0.15 s after
    // it but 0.35 s after the one that counted, so it plays the second sound.
    for (const Moment m : {Moment{0, 1}, Moment{0.2, 1}, Moment{0.15, 2}}) {
        Seconds(m.after);
        Hit(wall);
        EXPECT_EQ(Sounds(), m.sounds) << "after " << m.after;
        EXPECT_EQ(Vibrations(), m.sounds) << "after " << m.after;
    }
    EXPECT_EQ(audio->audioSourceList[0]->Clip()->Name(), "car_contact");
}

TEST_F(BusHits, OnlySolidContactsDuringPlayCount) {
    Hit(trigger);
    Hit(wall, 0);
    game->GameState = GameState::Result;
    Hit(wall);
    EXPECT_EQ(Sounds(), 0);
    EXPECT_EQ(Vibrations(), 0);
    game->GameState = GameState::Gaming;
    // No time has passed since the refused hits, so this one can count only if they left the
    // interval untouched.
    Hit(wall);
    EXPECT_EQ(Sounds(), 1);
}

TEST_F(BusHits, ABumpInTheFirstFiveLevelsInDriveShowsTheGearHint) {
    struct Case {
        int level;
        bool drive, hint;
    };
    // Level 5 is the last with the hint and level 6 the first without. The closing case returns to
    // level 1 to show that the hint still comes up after two refusals.
    for (const Case c :
         {Case{5, true, true}, Case{6, true, false}, Case{5, false, false}, Case{1, true, true}}) {
        guide->GearGuide->SetActive(false);
        game->SetCurrentLevel(c.level);
        game->SetIsGearD(c.drive);
        // Lets the interval since the previous bump run out; without the wait the bus would ignore
        // the hit and the hint would stay hidden whatever the level.
        Seconds(0.35);
        Hit(wall);
        EXPECT_EQ(guide->GearGuide->ActiveSelf(), c.hint) << "level " << c.level << " drive " << c.drive;
    }
}

TEST_F(BusHits, AFallEmptiesTheHeartsAndEndsTheAttemptOnce) {
    game->SetCurrentLevel(4);
    game->GameState = GameState::Gaming;
    int ended = 0;
    // A success adds 100 and a failure 1, so one total checks both the number of endings and their
    // kind: a single failed attempt gives exactly 1.
    Connection c = game->ConnectAttemptEnded([&](bool succeeded, int) { ended += succeeded ? 100 : 1; });
    bus->OnFallDead();
    EXPECT_TRUE(bus->IsFallDead);
    EXPECT_EQ(game->Heart(), 0);
    EXPECT_EQ(game->GameState, GameState::Result);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(EventCount("progression", "Complete:hitheart:times:4"), 1);
    // A second call finds no hearts: the attempt does not end twice, the event repeats.
    bus->OnFallDead();
    EXPECT_EQ(game->Heart(), 0);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(EventCount("progression", "Complete:hitheart:times:4"), 2);
}

TEST(CarLightTest, GroupsSwitchTheirVisualsTogether) {
    Engine engine;
    auto* lamp = GameObject::Create("BrakeLeft");
    auto* glow = GameObject::Create("Glow", lamp->transform());
    auto* inner = GameObject::Create("Inner", glow->transform());
    // Hidden before the children are gathered, to prove that inactive descendants are found. Show
    // must then switch it on itself, because ActiveSelf reads the object's own flag and not its
    // parent's.
    inner->SetActive(false);
    auto* light = lamp->AddComponent<CarLight>();
    light->AddAllChildren();
    ASSERT_EQ(light->Visuals.size(), 2u) << "every descendant, inactive ones too, not the light itself";
    EXPECT_EQ(light->Visuals[0].Get(), glow);
    EXPECT_EQ(light->Visuals[1].Get(), inner);
    light->Show();
    EXPECT_TRUE(glow->ActiveSelf());
    EXPECT_TRUE(inner->ActiveSelf());
    EXPECT_TRUE(lamp->ActiveSelf());
    light->Hide();
    EXPECT_FALSE(glow->ActiveSelf());
    EXPECT_FALSE(inner->ActiveSelf());
    EXPECT_TRUE(lamp->ActiveSelf());
}

// The shipped templates on real physics, driven only through the hold flag.
class BusTemplate : public drivingtest::Stage, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        Stage::SetUp();
        AddGamePlay();
        AddHud();
        AddSharedInput();
        auto* ground = GameObject::Create("Ground");
        // A box 2 high centred at -1 has its top at 0, so heights in these tests are heights above
        // the road.
        ground->transform()->SetPosition({0, -1, 0});
        ground->AddComponent<BoxCollider>()->SetSize({2000, 2, 2000});
        auto t = Resources::Load<Template>(std::string("cars/") + GetParam());
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests below
        // can use `bus` and `vehicle` without checking them again.
        ASSERT_NE(t, nullptr);
        LoadResult result;
        GameObject* go = SceneFormat::Instantiate(*t, nullptr, &result);
        ASSERT_NE(go, nullptr) << result.ToString();
        go->transform()->SetPosition({0, 1.05f, 0});
        bus = go->GetComponent<Bus>();
        ASSERT_NE(bus, nullptr);
        ASSERT_TRUE(bus->Vehicle);
        vehicle = bus->Vehicle.Get();
        game->GameState = GameState::Gaming;
        Seconds(1); // settle on the suspension
    }
    float Speed() const { return vehicle->SpeedKmh(); }
    float Z() const { return bus->transform()->Position().z; }

    Bus* bus = nullptr;
    VehicleController* vehicle = nullptr;
};

TEST_P(BusTemplate, CarriesItsConfigurationAndRig) {
    ASSERT_NE(bus->CarConfig, nullptr);
    EXPECT_FLOAT_EQ(bus->CarConfig->HitDura, 0.3f);
    ASSERT_TRUE(bus->BusCamera);
    BusCamera* rig = bus->BusCamera.Get();
    // The references have different types, so they are cast to their common base to go through one
    // null check.
    for (auto* ref :
         {static_cast<Object*>(rig->CameraTargt.Get()), static_cast<Object*>(rig->BackwardCameraTargt.Get()),
          static_cast<Object*>(rig->PathForward2Backward.Get()),
          static_cast<Object*>(rig->Forward2BackwardCM.Get()),
          static_cast<Object*>(rig->PathRightDoorCam.Get()), static_cast<Object*>(rig->RightDoorCM.Get()),
          static_cast<Object*>(rig->CapCM.Get())})
        EXPECT_NE(ref, nullptr);
    EXPECT_FALSE(rig->CapViewObjects.empty());
    EXPECT_FALSE(rig->NonCapViewObjects.empty());
    for (CarLight* group : {bus->BrakeLeft.Get(), bus->BrakeRight.Get(), bus->ReverseLeft.Get(),
                            bus->ReverseRight.Get(), bus->IndicatorLeft.Get(), bus->IndicatorRight.Get()}) {
        ASSERT_NE(group, nullptr);
        // An empty group would pass the loop below without checking anything, so it has to fail
        // here.
        ASSERT_FALSE(group->Visuals.empty());
        for (auto& v : group->Visuals)
            EXPECT_FALSE(v->ActiveSelf()) << "hidden when the bus is created";
    }
    // One frame after start every package lamp is lit the cheapest way.
    for (auto* light : bus->gameObject()->GetComponentsInChildren<VehicleLight>(true))
        EXPECT_EQ(light->RenderMode(), LightRenderMode::ForceVertex);
    EXPECT_GE(vehicle->Sim()->WheelsOnGround(), 4);
}

TEST_P(BusTemplate, DrivesWhileHeldBrakesWhenReleasedAndHoldsStill) {
    const float start = Z();
    game->SetIsHolding(true);
    Seconds(6);
    EXPECT_GT(Speed(), 10.f);
    EXPECT_GT(Z() - start, 15.f) << "forward is +Z";
    game->SetIsHolding(false);
    // Long enough for the pedal ramp to finish, yet too short for the bus to come to rest, so the
    // foot brake is seen before the handbrake takes over.
    Frames(2);
    EXPECT_FLOAT_EQ(controls->Inputs.Brake, 1) << "rolling: the foot brake";
    Seconds(6);
    EXPECT_LT(std::fabs(Speed()), 1.f);
    EXPECT_FLOAT_EQ(controls->Inputs.Handbrake, 1) << "stopped: the handbrake";
    const float parked = Z();
    Seconds(2);
    EXPECT_NEAR(Z(), parked, 0.05f) << "and it stays there";

    // Reverse: the same hold drives backwards.
    bus->SetGearR();
    game->SetIsHolding(true);
    Seconds(4);
    EXPECT_LT(Z(), parked - 2.f);
}

TEST_P(BusTemplate, SlowStartCreepsUntilTheFirstPress) {
    bus->SetStartEngineBrake();
    Seconds(0.5);
    bus->SetStartEngine();
    const float start = Z();
    float fastest = 0;
    // Speed is sampled after each frame because an overshoot may be brief and would be missed by a
    // single reading at the end. At 60 frames a second this is 8 s.
    for (int i = 0; i < 8 * 60; ++i) {
        Frames(1);
        fastest = std::max(fastest, Speed());
    }
    EXPECT_GT(Z() - start, 1.f) << "creeps forward by itself";
    EXPECT_NEAR(Speed(), bus->startCarSpeed, 0.1f) << "held at the slow-start limit";
    // The package's governor settles on a new limit from above; it may pass it
    // briefly, never by a full km/h.
    EXPECT_LT(fastest, bus->startCarSpeed + 1.f);
    // A press of one frame is enough to end the slow start. The half-second release that follows
    // would show a slow start that came back, before the long press measures the speed.
    game->SetIsHolding(true);
    Frames(1);
    game->SetIsHolding(false);
    Seconds(0.5);
    game->SetIsHolding(true);
    Seconds(6);
    EXPECT_GT(Speed(), 15.f) << "the first press restored the bus's own top speed for good";
    EXPECT_FLOAT_EQ(vehicle->TopSpeed(), 60);
}

// Runs the three template tests once for each name, which SetUp appends to "cars/"; a further bus
// is covered by adding its name here.
INSTANTIATE_TEST_SUITE_P(Shipped, BusTemplate, ::testing::Values("Bus_01", "Bus_02"));

} // namespace
