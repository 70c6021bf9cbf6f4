#pragma once
// The vehicle package's controller as a component: a VehicleSim on the object's
// Rigidbody (added if missing, with a chassis box if the object has no collider).
// Everything the game needs is here: speed (km/h), the top-speed limit (read and
// written every frame), gears with the semi-automatic mode, the neutral flag and
// gear requests (0 = first forward gear, -1 = reverse), the gear-shift sound switch,
// indicator state, lamps, engine sound volumes and the shared driver input.
// Conventions: see VehicleTypes.h (forward +Z, right -X, steer +1 = right).
//
// Driver input: with UseSharedInput (the default) the controller reads the
// OnScreenControls instance's record every tick, falling back to its own Input.
//
// Sounds: the controller plays its own engine loop and gear-shift sound on two
// AudioSources of a child object it creates ("VehicleSounds"; a copy of the vehicle
// reuses the copied child). The loop's volume follows EngineSoundVolume() every
// frame, and the loop stops while that is 0 (all three engine volumes 0 = silent).
// The gear-shift sound plays once when a shift completes, for shifts that began
// while ShiftingSoundEnabled() was on and with the switch still on at completion.
// A game that sets an IGearShiftSoundHook plays that sound itself: the hook is told
// when the shift starts and the controller's own gear-shift sound stays quiet.
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/vehicle/VehicleSettings.h"
#include "engine/vehicle/VehicleSim.h"
#include "engine/vehicle/VehicleTypes.h"

namespace bl {

class AudioSource;
class Rigidbody;
class Transform;
class VehicleLight;

class VehicleController : public Behaviour,
                          private IVehicleLampHook,
                          private IGearShiftSoundHook,
                          private IStepListener {
public:
    VehicleController();
    ~VehicleController() override;
    std::string_view TypeName() const override { return "VehicleController"; }

    // Tuning; changes after the vehicle started take effect when it is re-enabled.
    VehicleSettings Settings;
    bool UseSharedInput = true;
    DriverInput Input;
    // Wheel meshes, in the order of Settings.Wheels (front left, front right, rear
    // left, rear right for the bus): posed on the suspension after every frame's move.
    std::vector<Ref<Transform>> WheelVisuals;

    float SpeedKmh() const;
    float TopSpeed() const;
    void SetTopSpeed(float kmh);
    int Gear() const;
    bool IsShifting() const;
    bool SemiAutomaticGear() const;
    void SetSemiAutomaticGear(bool on);
    bool NeutralGear() const;
    void SetNeutralGear(bool neutral);
    void RequestGear(int gear);
    bool ShiftingSoundEnabled() const { return m_shiftSound; }
    void SetShiftingSoundEnabled(bool on);
    void SetGearShiftSoundHook(IGearShiftSoundHook* hook) { m_soundHook = hook; }
    IndicatorState Indicator() const { return m_indicator; }
    void SetIndicator(IndicatorState state);
    bool LampOn(VehicleLamp lamp) const;
    void SetLampHook(IVehicleLampHook* hook) { m_lampHook = hook; }
    float EngineRpm() const;

    float EngineIdleVolume = 0.35f;
    float EngineMinVolume = 0.45f;
    float EngineMaxVolume = 1.0f;
    float EngineSoundVolume() const;

    static constexpr std::string_view kEngineSoundClip = "AudioClip/engine_loop";
    static constexpr std::string_view kGearShiftSoundClip = "AudioClip/gear_shift";
    // The sources the controller plays on (null before Awake).
    AudioSource* EngineSoundSource() const { return m_engineSource.Get(); }
    AudioSource* GearShiftSoundSource() const { return m_shiftSource.Get(); }

    // The simulation, once the Rigidbody is live (null before).
    VehicleSim* Sim() const { return m_sim.get(); }
    const DriverInput* ActiveInput() const;

    // JSON-facing accessors of Settings.
    float Mass() const { return Settings.Mass; }
    void SetMass(float kg) { Settings.Mass = kg; }
    float ReverseTopSpeed() const { return Settings.ReverseTopSpeed; }
    void SetReverseTopSpeed(float kmh) { Settings.ReverseTopSpeed = kmh; }
    float MaxSteerAngle() const { return Settings.MaxSteerAngle; }
    void SetMaxSteerAngle(float deg) { Settings.MaxSteerAngle = deg; }
    float BrakeForce() const { return Settings.BrakeForce; }
    void SetBrakeForce(float n) { Settings.BrakeForce = n; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    bool EnsureSim();
    void OnLampChanged(VehicleLamp lamp, bool on) override;
    void OnGearShiftSound(int fromGear, int toGear) override;
    void OnPreStep(float stepSeconds) override;
    void Release();
    void EnsureSoundSources();
    void UpdateSounds();

    std::unique_ptr<VehicleSim> m_sim;
    PhysicsWorld* m_world = nullptr; // where this is a step listener
    DriverInput m_tickInput;         // copied from the active record before every tick
    Ref<Rigidbody> m_rigidbody;
    std::vector<Ref<VehicleLight>> m_lights;
    // State kept while there is no simulation yet, and handed over to it.
    float m_topSpeed = 80;
    bool m_semiAutomatic = true;
    bool m_neutral = false;
    int m_requestedGear = 0;
    bool m_shiftSound = true;
    IndicatorState m_indicator = IndicatorState::Off;
    IGearShiftSoundHook* m_soundHook = nullptr;
    IVehicleLampHook* m_lampHook = nullptr;
    Ref<AudioSource> m_engineSource;
    Ref<AudioSource> m_shiftSource;
    bool m_shiftSoundPending = false; // an audible shift is running
};

} // namespace bl
