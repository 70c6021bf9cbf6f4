/*
 * Turns held keys into pedal and steering values and writes them to the record the vehicle reads.
 * The values live in m_out between updates, since each ramp continues from the last one. The whole
 * record is then copied out, replacing whatever the target held.
 */
#include "demos/KeyboardDriver.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/vehicle/OnScreenControls.h"
#include "engine/vehicle/VehicleController.h"

namespace bl {

namespace {
// With rise 3 and dt 0.1, a held key takes 0.5 to 0.8; the clamp keeps the result within 0 to 1.
float Ramp(float value, bool on, float rise, float fall, float dt) {
    return std::clamp(on ? value + rise * dt : value - fall * dt, 0.f, 1.f);
}
// min and max stop the step at the target, so steering never overshoots.
float Towards(float value, float target, float maxStep) {
    if (value < target) return std::min(target, value + maxStep);
    return std::max(target, value - maxStep);
}
} // namespace

DriverInput* KeyboardDriver::Target(VehicleController& v) {
    if (v.UseSharedInput)
        if (OnScreenControls* c = OnScreenControls::Instance()) return &c->Inputs;
    return &v.Input;
}

void KeyboardDriver::Update() {
    if (!vehicle) vehicle = gameObject()->GetComponent<VehicleController>();
    VehicleController* v = vehicle.Get();
    if (!v) return;
    const float dt = Time::DeltaTime();

    if (Input::GetKeyDown(Key::R)) {
        m_reverse = !m_reverse;
        v->SetSemiAutomaticGear(true);
        v->SetNeutralGear(false);
        // Asks for gear -1 for reverse and gear 0 to go forward again.
        v->RequestGear(m_reverse ? -1 : 0);
    }
    m_out.Throttle = Ramp(m_out.Throttle, Input::GetKey(Key::W), pedalRise, pedalFall, dt);
    m_out.Brake = Ramp(m_out.Brake, Input::GetKey(Key::S), pedalRise, pedalFall, dt);
    m_out.Handbrake = Ramp(m_out.Handbrake, Input::GetKey(Key::Space), pedalRise * 2, pedalFall, dt);
    // A and D held together cancel to 0, which recentres the steering.
    const int steerKeys = (Input::GetKey(Key::D) ? 1 : 0) - (Input::GetKey(Key::A) ? 1 : 0);
    if (steerKeys != 0)
        m_out.Steer = Towards(m_out.Steer, float(steerKeys), steerSpeed * dt);
    else
        m_out.Steer = Towards(m_out.Steer, 0.f, steerReturn * dt);
    m_out.Boost = 0;
    *Target(*v) = m_out;
}

} // namespace bl
