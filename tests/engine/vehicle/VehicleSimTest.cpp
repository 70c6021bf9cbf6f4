/*
 * Tests the vehicle simulation directly on a physics world, without engine objects, and its
 * gearbox and torque curve on their own. The fixture puts a bus on flat ground, and tests set
 * input or limits, advance the world by fixed ticks and read speed, pose, gear and lamps. The sim
 * is advanced by world.Step() itself, so no separate update call is needed. Tolerances describe
 * how a heavy bus should behave, not exact results.
 */
#include "engine/vehicle/VehicleSim.h"

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace bl {
namespace {

// Converts the seconds used in the tests into calls of world.Step(), so it has to agree with the
// world's fixed step.
constexpr int kTicksPerSecond = 60;

// A flat ground box 4 km square and, away from it, a 10 % ramp rising towards +Z.
class BusFixture : public ::testing::Test {
protected:
    PhysicsWorld world;
    // Declared after the world it was built on, so it is destroyed first.
    std::unique_ptr<VehicleSim> bus;

    void SetUp() override {
        ColliderDesc ground;
        ground.HalfExtents = {2000, 1, 2000};
        // Half the height is 1 and the centre lies at -1, so the surface is at y = 0.
        ground.Center = {0, -1, 0};
        ground.Friction = 0.9f;
        world.AddCollider({}, ground);
    }

    // The default rotation is the identity, as glm takes w first. Assigning a new sim builds it
    // before the old one is released, so tests that spawn repeatedly reset the bus first to avoid
    // two buses in one place.
    void Spawn(glm::vec3 pos = {0, 1.1f, 0}, glm::quat rot = {1, 0, 0, 0}, VehicleSettings s = {}) {
        bus = std::make_unique<VehicleSim>(world, s, pos, rot);
        Run(1.0f); // settle on the springs
    }

    void Run(float seconds) {
        // The tick count is cut to a whole number: Run(0.5f) makes 30 steps, and anything shorter
        // than one tick makes none.
        for (int i = 0, n = static_cast<int>(seconds * kTicksPerSecond); i < n; ++i) world.Step();
    }

    glm::vec3 Pos() const { return world.Position(bus->Body()); }
    glm::vec3 Forward() const { return world.Rotation(bus->Body()) * glm::vec3(0, 0, 1); }
};

TEST_F(BusFixture, SettlesOnItsWheelsWithALowCentreOfMass) {
    Spawn();
    EXPECT_EQ(bus->WheelsOnGround(), 4);
    EXPECT_NEAR(Pos().y, 1.0f, 0.1f) << "body origin (centre of mass) about 1 m above the road";
    EXPECT_LT(std::fabs(bus->SpeedKmh()), 0.5f);
}

TEST_F(BusFixture, FullThrottleReachesAndHoldsTheTopSpeedLimit) {
    for (float limit : {30.0f, 50.0f, 80.0f}) {
        SCOPED_TRACE(limit);
        Spawn();
        bus->SetTopSpeed(limit);
        bus->Input.Throttle = 1;
        int ticks = 0;
        // The loop gives up after 120 simulated seconds, so a bus that is too weak fails the
        // assertion below instead of hanging the test.
        while (bus->SpeedKmh() < 0.95f * limit && ticks < 120 * kTicksPerSecond) {
            world.Step();
            ++ticks;
        }
        ASSERT_GE(bus->SpeedKmh(), 0.95f * limit) << "never reached the limit";
        // Heavy bus: no sports-car launch (0 to 30 km/h takes a few seconds).
        if (limit == 30.0f) {
            EXPECT_GT(ticks, 3 * kTicksPerSecond);
        }
        // Seeded so that the first sample replaces both values; the speed is positive here, so 0
        // works as the start for the maximum.
        float lo = 1e9f, hi = 0;
        for (int i = 0; i < 10 * kTicksPerSecond; ++i) {
            world.Step();
            lo = std::min(lo, bus->SpeedKmh());
            hi = std::max(hi, bus->SpeedKmh());
        }
        // The speed must stay within 5 % of the limit for ten seconds: for 50 km/h that is 47.5 to
        // 52.5, which rules out both sagging after a gear change and overshoot.
        EXPECT_GE(lo, 0.95f * limit);
        EXPECT_LE(hi, 1.05f * limit);
        EXPECT_GT(bus->Gear(), 0) << "the semi-automatic gearbox shifted up";
        bus.reset();
    }
}

TEST_F(BusFixture, CreepsAtAThreeKmhLimit) {
    Spawn();
    bus->SetTopSpeed(3);
    bus->Input.Throttle = 1;
    // Five seconds to get past the launch before the band of 3 km/h plus or minus 5 % is measured.
    Run(5);
    float lo = 1e9f, hi = 0;
    for (int i = 0; i < 5 * kTicksPerSecond; ++i) {
        world.Step();
        lo = std::min(lo, bus->SpeedKmh());
        hi = std::max(hi, bus->SpeedKmh());
    }
    EXPECT_GE(lo, 2.85f);
    EXPECT_LE(hi, 3.15f);
}

TEST_F(BusFixture, LoweringTheLimitWhileFastSlowsTheBusDown) {
    Spawn();
    bus->SetTopSpeed(40);
    bus->Input.Throttle = 1;
    Run(25);
    ASSERT_GT(bus->SpeedKmh(), 38.0f);
    // Throttle stays at full, so the slowing has to come from the limiter and not from a released
    // pedal.
    bus->SetTopSpeed(3);
    Run(15);
    EXPECT_LT(bus->SpeedKmh(), 3.3f);
    // The lower bound shows that the bus settles near the new limit and is not simply brought to a
    // halt.
    EXPECT_GT(bus->SpeedKmh(), 2.0f);
}

TEST_F(BusFixture, ReleasingCoastsAndBrakingStopsTheBusAndKeepsItStopped) {
    Spawn();
    bus->SetTopSpeed(40);
    bus->Input.Throttle = 1;
    Run(25);
    ASSERT_GT(bus->SpeedKmh(), 38.0f);

    float released = bus->SpeedKmh();
    bus->Input.Throttle = 0;
    Run(2);
    // Two seconds off the throttle must cost between 0.5 and 3 km/h: less would mean no
    // resistance, more a brake that nobody pressed.
    float coasting = bus->SpeedKmh();
    EXPECT_LT(coasting, released - 0.5f) << "rolling and air resistance slow a released bus";
    EXPECT_GT(coasting, released - 3.0f) << "but a bus coasts: no hidden brake";

    glm::vec3 at = Pos();
    bus->Input.Brake = 1;
    int ticks = 0;
    while (bus->SpeedKmh() > 0.3f && ticks < 20 * kTicksPerSecond) {
        world.Step();
        ++ticks;
    }
    EXPECT_LT(bus->SpeedKmh(), 0.3f);
    // The loop allows 20 s, but a full stop has to take less than 6 s, or 360 ticks.
    EXPECT_LT(ticks, 6 * kTicksPerSecond);
    float distance = glm::distance(at, Pos());
    EXPECT_GT(distance, 5.0f) << "braking from ~35 km/h is not instant";
    EXPECT_LT(distance, 40.0f);
    EXPECT_TRUE(bus->LampOn(VehicleLamp::Brake));

    glm::vec3 stopped = Pos();
    // The brake is still held, so five more seconds must neither creep forward nor roll back.
    Run(5);
    EXPECT_LT(glm::distance(stopped, Pos()), 0.05f);
    EXPECT_GE(bus->SpeedKmh(), -0.1f) << "does not roll back after stopping";
}

TEST_F(BusFixture, HandbrakeHoldsTheBusOnATenPercentSlope) {
    // Ramp far from the origin, rising towards +Z with a 10 % grade.
    const float angle = std::atan(0.1f);
    // A negative turn about +X lifts the +Z end; atan(0.1) is about 5.7 degrees.
    const glm::quat tilt = glm::angleAxis(-angle, glm::vec3(1, 0, 0)); // +Z goes up
    ColliderDesc ramp;
    ramp.HalfExtents = {20, 1, 60};
    ramp.Rotation = tilt;
    // The centre is shifted 1 m down along the ramp's own normal, so its top face passes exactly
    // through (500, 0, 0).
    ramp.Center = glm::vec3(500, 0, 0) + tilt * glm::vec3(0, -1, 0);
    ramp.Friction = 0.9f;
    world.AddCollider({}, ramp);

    for (bool facingUp : {true, false}) {
        SCOPED_TRACE(facingUp ? "facing uphill" : "facing downhill");
        // Multiplying on the right turns the bus about the ramp's normal, so it stays flat on the
        // slope while facing the other way.
        glm::quat rot = facingUp ? tilt : tilt * glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0));
        // Ten metres up the slope the surface is about 1 m high. The half of the ramp below its
        // middle dips under the flat ground, so the bus could not stand on it there.
        glm::vec3 surface = glm::vec3(500, 0, 0) + tilt * glm::vec3(0, 0, 10);
        bus = std::make_unique<VehicleSim>(world, VehicleSettings{}, surface + tilt * glm::vec3(0, 1.05f, 0), rot);
        bus->Input.Handbrake = 1;
        Run(1);
        ASSERT_EQ(bus->WheelsOnGround(), 4);
        // Taken after one second, so that settling on the springs does not count as slipping.
        glm::vec3 start = Pos();
        Run(10);
        EXPECT_LT(glm::distance(start, Pos()), 0.05f);
        bus.reset();
    }
}

TEST_F(BusFixture, ReverseGearDrivesBackwards) {
    Spawn();
    bus->RequestGear(-1);
    EXPECT_TRUE(bus->IsShifting());
    bus->Input.Throttle = 1;
    // Shorter than the shift delay, so the old gear is still reported although the throttle is
    // already pressed.
    Run(0.2f);
    EXPECT_EQ(bus->Gear(), 0) << "the shift takes its delay";
    Run(5);
    EXPECT_EQ(bus->Gear(), -1);
    EXPECT_LT(bus->SpeedKmh(), -5.0f);
    EXPECT_LT(Pos().z, -3.0f);
    EXPECT_TRUE(bus->LampOn(VehicleLamp::Reverse));
    Run(20);
    // Speed is negative in reverse, so not exceeding 20 km/h by more than 5 % reads as at least
    // -21.
    EXPECT_GE(bus->SpeedKmh(), -20.0f * 1.05f) << "reverse has its own lower limit";
}

TEST_F(BusFixture, SteerPlusOneTurnsRight) {
    // Right is -X with forward +Z and up +Y; turning right is a negative yaw rate.
    for (float steer : {1.0f, -1.0f}) {
        SCOPED_TRACE(steer);
        Spawn();
        bus->SetTopSpeed(15);
        bus->Input.Throttle = 1;
        bus->Input.Steer = steer;
        Run(6);
        glm::vec3 f = Forward();
        glm::vec3 p = Pos();
        if (steer > 0) {
            EXPECT_LT(p.x, -2.0f);
            EXPECT_LT(f.x, -0.3f);
            EXPECT_LT(world.AngularVelocity(bus->Body()).y, -0.05f);
            // The steering angle is positive to the right, the opposite sign of the yaw rate
            // checked above.
            EXPECT_GT(bus->SteerAngle(), 10.0f);
        } else {
            EXPECT_GT(p.x, 2.0f);
            EXPECT_GT(f.x, 0.3f);
        }
        bus.reset();
    }
}

TEST_F(BusFixture, SteeringAngleShrinksWithSpeed) {
    Spawn();
    bus->Input.Steer = 1;
    Run(1);
    // Read while standing, to have the full angle as a reference before the bus is brought up to
    // speed.
    float atRest = bus->SteerAngle();
    bus->Input.Steer = 0;
    bus->SetTopSpeed(70);
    bus->Input.Throttle = 1;
    Run(40);
    ASSERT_GT(bus->SpeedKmh(), 60.0f);
    bus->Input.Steer = 1;
    // Gives the wheels time to turn; the angle does not have to be reached within one tick.
    Run(0.5f);
    EXPECT_NEAR(atRest, 35.0f, 0.5f);
    EXPECT_LT(bus->SteerAngle(), 12.0f);
}

TEST_F(BusFixture, NonFiniteInputIsIgnoredAndLoggedOnce) {
    LogCapture log;
    Spawn();
    glm::vec3 start = Pos();
    bus->Input.Throttle = NAN;
    bus->Input.Steer = INFINITY;
    bus->Input.Brake = -INFINITY;
    Run(3);
    // Three seconds are 180 ticks with bad values, yet a single log entry is expected.
    EXPECT_EQ(log.Count("non-finite driver input"), 1);
    EXPECT_EQ(bus->AppliedInput().Throttle, 0.0f);
    EXPECT_EQ(bus->AppliedInput().Steer, 0.0f);
    glm::vec3 p = Pos();
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_LT(glm::distance(start, p), 0.05f);
    bus->Input.Throttle = 1;
    bus->Input.Steer = 0;
    bus->Input.Brake = 0;
    Run(3);
    EXPECT_GT(bus->SpeedKmh(), 3.0f) << "good input drives again";
    // Recovery must not log again either.
    EXPECT_EQ(log.Count("non-finite driver input"), 1);
}

TEST_F(BusFixture, SharedInputRecordIsReadEveryTick) {
    Spawn();
    DriverInput shared;
    bus->SetInputSource(&shared);
    // The sim's own record is ignored while an outside source is set, so full throttle here must
    // not move the bus.
    bus->Input.Throttle = 1; // not the source any more
    Run(2);
    EXPECT_LT(std::fabs(bus->SpeedKmh()), 0.5f);
    shared.Throttle = 1;
    Run(3);
    EXPECT_GT(bus->SpeedKmh(), 3.0f);
    // Passing null detaches the local record, which ends with this test while the fixture's bus
    // lives on.
    bus->SetInputSource(nullptr);
}

TEST_F(BusFixture, NeutralGearTransmitsNoTorque) {
    Spawn();
    bus->SetNeutralGear(true);
    bus->Input.Throttle = 1;
    Run(3);
    EXPECT_LT(std::fabs(bus->SpeedKmh()), 0.5f);
    // Rules out that the bus stood still because the throttle was ignored: the engine revs, but no
    // torque reaches the wheels.
    EXPECT_GT(bus->EngineRpm(), bus->Settings().IdleRpm + 100) << "the engine revs freely";
    bus->SetNeutralGear(false);
    Run(3);
    EXPECT_GT(bus->SpeedKmh(), 3.0f);
}

struct Sounds : IGearShiftSoundHook {
    std::vector<std::pair<int, int>> played;
    void OnGearShiftSound(int from, int to) override { played.emplace_back(from, to); }
};

// Logs each reported change in order, so a test can count the transitions and not just see the
// final state.
struct Lamps : IVehicleLampHook {
    std::vector<std::pair<VehicleLamp, bool>> changes;
    void OnLampChanged(VehicleLamp lamp, bool on) override { changes.emplace_back(lamp, on); }
    int Count(VehicleLamp lamp, bool on) const {
        int n = 0;
        for (auto& c : changes) n += c.first == lamp && c.second == on;
        return n;
    }
};

TEST_F(BusFixture, GearShiftSoundPlaysUnlessSuppressed) {
    Spawn();
    Sounds sounds;
    bus->SetGearShiftSoundHook(&sounds);
    bus->SetShiftingSoundEnabled(false);
    bus->RequestGear(-1);
    EXPECT_TRUE(sounds.played.empty());
    // Lets the suppressed shift finish, so that -1 is really engaged when it is requested again.
    Run(1);
    bus->SetShiftingSoundEnabled(true);
    bus->RequestGear(-1); // already engaged: no shift, no sound
    EXPECT_TRUE(sounds.played.empty());
    bus->RequestGear(0);
    // No tick has run since the request, so the hook was called directly by RequestGear.
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0], std::make_pair(-1, 0));
    // Automatic upshifts are heard too.
    Run(1);
    bus->Input.Throttle = 1;
    Run(10);
    EXPECT_GT(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[1], std::make_pair(0, 1));
}

TEST_F(BusFixture, IndicatorsBlinkAndLampsReportChanges) {
    Spawn();
    Lamps lamps;
    bus->SetLampHook(&lamps);
    bus->SetIndicator(IndicatorState::Left);
    // Each period holds one on and one off phase, which gives three changes of each kind.
    Run(2.1f); // three 0.7 s periods
    EXPECT_EQ(lamps.Count(VehicleLamp::IndicatorLeft, true), 3);
    EXPECT_EQ(lamps.Count(VehicleLamp::IndicatorLeft, false), 3);
    EXPECT_EQ(lamps.Count(VehicleLamp::IndicatorRight, true), 0);
    bus->SetIndicator(IndicatorState::All);
    Run(0.1f);
    EXPECT_TRUE(bus->LampOn(VehicleLamp::IndicatorLeft));
    EXPECT_TRUE(bus->LampOn(VehicleLamp::IndicatorRight));
    bus->SetIndicator(IndicatorState::Off);
    Run(0.1f);
    EXPECT_FALSE(bus->LampOn(VehicleLamp::IndicatorLeft));
    EXPECT_FALSE(bus->LampOn(VehicleLamp::IndicatorRight));
    bus->Input.Brake = 1;
    Run(0.1f);
    // The brake lamp reports its change once and not on every tick while the pedal is held.
    EXPECT_EQ(lamps.Count(VehicleLamp::Brake, true), 1);
    // Pins the numeric values, so reordering the enum would fail here.
    EXPECT_EQ(static_cast<int>(IndicatorState::Right), 1);
    EXPECT_EQ(static_cast<int>(IndicatorState::Left), 2);
}

TEST(GearboxTest, RequestsCompleteAfterTheDelayAndSemiAutomaticShiftsByRpm) {
    Gearbox g;
    g.ShiftDelay = 0.5f;
    EXPECT_TRUE(g.RequestGear(-1));
    EXPECT_EQ(g.DriveRatio(), 0.0f) << "no drive while shifting";
    g.Update(0.4f, 800);
    EXPECT_EQ(g.Gear(), 0);
    // The waits add up to 0.6 s, past the 0.5 s delay, so the shift completes in this call.
    g.Update(0.2f, 800);
    EXPECT_EQ(g.Gear(), -1);
    EXPECT_LT(g.DriveRatio(), 0.0f);
    EXPECT_FALSE(g.Update(0.1f, 5000)) << "no automatic shifts out of reverse";
    EXPECT_FALSE(g.RequestGear(-5)) << "clamped to reverse, already engaged";

    g.ForceGear(0);
    // A true result means that an automatic shift has begun, not that it is done: the target is 1
    // while the gear changes with a later update.
    EXPECT_TRUE(g.Update(0.1f, 2000));
    EXPECT_EQ(g.TargetGear(), 1);
    // One second outlasts the delay, and 1500 rpm lies between the two shift points, so no further
    // change follows. At 900 rpm the box shifts back down.
    g.Update(1.0f, 1500);
    EXPECT_EQ(g.Gear(), 1);
    EXPECT_TRUE(g.Update(0.1f, 900));
    EXPECT_EQ(g.TargetGear(), 0);

    g.ForceGear(0);
    g.SetSemiAutomatic(false);
    EXPECT_FALSE(g.Update(0.1f, 3000)) << "manual: stays in gear";
    g.SetNeutral(true);
    EXPECT_EQ(g.DriveRatio(), 0.0f);
}

TEST(TorqueCurveTest, InterpolatesAndHoldsEnds) {
    // The points are given out of order and one has a NaN position, so the curve has to sort them
    // and drop the bad one. Halfway between 800 and 500 is 650; outside the range the nearest end
    // value holds, and an empty curve gives 0.
    TorqueCurve c{{2000, 500}, {1000, 800}, {NAN, 3}};
    EXPECT_FLOAT_EQ(c.Evaluate(500), 800);
    EXPECT_FLOAT_EQ(c.Evaluate(1500), 650);
    EXPECT_FLOAT_EQ(c.Evaluate(3000), 500);
    EXPECT_FLOAT_EQ(TorqueCurve{}.Evaluate(1000), 0);
}

} // namespace
} // namespace bl
