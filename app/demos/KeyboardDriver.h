#pragma once
// Drives a vehicle from the keyboard (the sandbox, tests, debugging): W throttle,
// S brake, A/D steer left/right, Space handbrake, R toggles reverse through the gear
// request. It writes the record the vehicle reads: the shared driver-input record
// of OnScreenControls when the vehicle uses it, else the vehicle's own Input.
// Pedals and steering ramp so a key tap does not jolt the bus.
#include "engine/core/Behaviour.h"
#include "engine/vehicle/VehicleTypes.h"

namespace bl {

class VehicleController;

class KeyboardDriver : public Behaviour {
public:
    std::string_view TypeName() const override { return "KeyboardDriver"; }

    Ref<VehicleController> vehicle; // none = the controller on this object
    float pedalRise = 3.f;          // per second while a pedal key is held
    float pedalFall = 6.f;          // per second after it is released
    float steerSpeed = 2.5f;        // steer units per second towards the held side
    float steerReturn = 4.f;        // per second back to centre with no steer key

    // What was written on the last update.
    const DriverInput& Output() const { return m_out; }
    bool WantsReverse() const { return m_reverse; }

protected:
    void Update() override;

private:
    DriverInput* Target(VehicleController& v);
    DriverInput m_out;
    bool m_reverse = false;
};

} // namespace bl
