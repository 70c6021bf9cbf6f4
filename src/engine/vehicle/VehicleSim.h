#pragma once
// A vehicle on Bullet's raycast vehicle, independent of the object model: chassis
// body, suspended wheels, engine with a torque curve, gearbox, brakes, speed limiter,
// speed-sensitive steering, hold on slopes, lamps and indicator blinking.
//
// It reads its driver input once per physics tick, before the Bullet step (the
// world's pre-step hook), and tells its lamp and gear-sound hooks after the step.
// Conventions: see VehicleTypes.h (forward +Z, right -X, steer +1 = right, km/h).
//
// Bullet's raycast vehicle needs care, and this class does it:
// - brake values are impulse caps per tick, so brake forces are multiplied by the
//   tick length here and stay right if the tick rate changes;
// - a wheel ignores its brake while it has engine force, so the engine is cut
//   whenever the foot brake or handbrake is applied;
// - there is no rolling resistance and a slow vehicle slides sideways on slopes: the
//   class applies rolling and air resistance itself and, below HoldSpeed with no
//   throttle and wheels on the ground, holds the chassis with a constraint;
// - the chassis never sleeps (a sleeping chassis ignores its wheels).
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/PhysicsWorld.h"
#include "engine/vehicle/VehicleSettings.h"
#include "engine/vehicle/VehicleTypes.h"

class btRaycastVehicle;
class btGeneric6DofConstraint;

namespace bl {

class VehicleSim : public IStepListener {
public:
    // Creates and owns its chassis body: a box (ChassisHalfExtents at ChassisOffset).
    VehicleSim(PhysicsWorld& world, const VehicleSettings& settings, const glm::vec3& position,
               const glm::quat& rotation);
    // Drives an existing body (a Rigidbody component's, with its own colliders); the
    // body's mass is set to settings.Mass, and the body stays when the vehicle goes.
    VehicleSim(PhysicsWorld& world, const VehicleSettings& settings, BodyId chassis);
    ~VehicleSim() override;
    VehicleSim(const VehicleSim&) = delete;
    VehicleSim& operator=(const VehicleSim&) = delete;

    BodyId Body() const { return m_body; }
    ColliderId ChassisCollider() const { return m_chassis; }
    const VehicleSettings& Settings() const { return m_settings; }
    PhysicsWorld& World() const { return m_world; }

    // --- driver input ------------------------------------------------------------
    // The vehicle's own record, used unless a shared one is set.
    DriverInput Input;
    // Reads `shared` every tick instead of Input (null = back to Input). The record
    // must outlive the vehicle or be unset first.
    void SetInputSource(const DriverInput* shared) { m_source = shared; }
    const DriverInput* InputSource() const { return m_source ? m_source : &Input; }
    // The input as applied on the last tick (after clamping and NaN removal).
    const DriverInput& AppliedInput() const { return m_applied; }

    // --- motion ----------------------------------------------------------------
    float SpeedKmh() const { return m_speedKmh; }       // over the ground, signed: + forward
    float ForwardSpeedKmh() const { return m_forwardKmh; }
    float TopSpeed() const { return m_topSpeed; }      // km/h
    void SetTopSpeed(float kmh);                       // non-finite ignored, negative = 0
    float SteerAngle() const { return m_steerDeg; }    // degrees at the road wheels, + = right
    float EngineRpm() const { return m_rpm; }
    bool IsHeld() const { return m_held; }
    // False once its chassis body was removed: the vehicle no longer simulates.
    bool IsAttached() const { return !m_detached; }
    int WheelsOnGround() const;
    // Teleport (spawn at a start position): no velocity, suspension reset.
    void Teleport(const glm::vec3& position, const glm::quat& rotation);

    // --- gearbox ---------------------------------------------------------------
    int Gear() const { return m_settings.Gears.Gear(); }
    bool IsShifting() const { return m_settings.Gears.IsShifting(); }
    bool SemiAutomatic() const { return m_settings.Gears.SemiAutomatic(); }
    void SetSemiAutomatic(bool on) { m_settings.Gears.SetSemiAutomatic(on); }
    bool NeutralGear() const { return m_settings.Gears.Neutral(); }
    void SetNeutralGear(bool neutral) { m_settings.Gears.SetNeutral(neutral); }
    // 0 = first forward gear, -1 = reverse; completes after the shift delay.
    void RequestGear(int gear);
    void ForceGear(int gear); // at once, silent (spawning)
    bool ShiftingSoundEnabled() const { return m_shiftSound; }
    void SetShiftingSoundEnabled(bool on) { m_shiftSound = on; }
    void SetGearShiftSoundHook(IGearShiftSoundHook* hook) { m_soundHook = hook; }

    // --- lamps -----------------------------------------------------------------
    IndicatorState Indicator() const { return m_indicator; }
    void SetIndicator(IndicatorState state);
    bool LampOn(VehicleLamp lamp) const { return m_lamps[static_cast<int>(lamp)]; }
    void SetLampHook(IVehicleLampHook* hook) { m_lampHook = hook; }

    // --- engine sound (values the audio side reads) -------------------------------
    float EngineIdleVolume = 0.35f;
    float EngineMinVolume = 0.45f;
    float EngineMaxVolume = 1.0f;
    // Idle volume at idle without throttle, else between min and max by load and rpm.
    float EngineSoundVolume() const;
    float EngineSoundPitch() const; // 1 at idle

    // --- wheels (rendering) ------------------------------------------------------
    int WheelCount() const;
    // Wheel pose relative to the chassis body (attach under the interpolated chassis).
    void WheelLocalPose(int wheel, glm::vec3& position, glm::quat& rotation) const;

    void OnPreStep(float h) override;
    void OnPostStep(float h) override;

private:
    void Init();
    void Detach(); // out of the Bullet world for good (body gone, or destruction)
    void ReadInput();
    void UpdateHold(float h, bool wantHold);
    void SetLamp(VehicleLamp lamp, bool on);
    void UpdateSpeeds();

    PhysicsWorld& m_world;
    VehicleSettings m_settings;
    BodyId m_body;
    ColliderId m_chassis;
    bool m_ownsBody = false;
    bool m_detached = false;
    struct Raycaster;
    std::unique_ptr<Raycaster> m_raycaster;
    std::unique_ptr<btRaycastVehicle> m_vehicle;
    std::unique_ptr<btGeneric6DofConstraint> m_hold;
    bool m_held = false;

    const DriverInput* m_source = nullptr;
    DriverInput m_applied;
    bool m_loggedBadInput = false;

    float m_topSpeed = 80;
    float m_speedKmh = 0, m_forwardKmh = 0;
    float m_steerDeg = 0;
    float m_rpm = 600;
    float m_governorI = 0;
    glm::vec3 m_lastPos{0.0f};

    bool m_shiftSound = true;
    IGearShiftSoundHook* m_soundHook = nullptr;
    int m_pendingShiftFrom = 0, m_pendingShiftTo = 0;
    bool m_pendingShift = false;

    IndicatorState m_indicator = IndicatorState::Off;
    float m_blinkTimer = 0;
    bool m_lamps[4] = {false, false, false, false};
    bool m_lampsNotified[4] = {false, false, false, false};
    IVehicleLampHook* m_lampHook = nullptr;
};

} // namespace bl
