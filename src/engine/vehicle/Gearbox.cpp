/*
 * Holds an engaged gear, a target and a countdown; a positive countdown is what "shifting" means.
 * Update runs it down and only then engages the target, or picks a gear itself when idle.
 */
#include "engine/vehicle/Gearbox.h"

#include <algorithm>
#include <cmath>

namespace bl {

// With no forward ratios the upper bound is 0, not -1, so gear 0 stays valid.
int Gearbox::Clamp(int gear) const { return std::clamp(gear, -1, std::max(0, ForwardGearCount() - 1)); }

bool Gearbox::RequestGear(int gear) {
    gear = Clamp(gear);
    if (IsShifting()) {
        if (gear == m_target) return false;
        m_target = gear;
        // A new target restarts the full delay.
        m_shiftTimer = ShiftDelay;
        return true;
    }
    if (gear == m_gear) return false;
    m_target = gear;
    // A zero delay still needs a positive timer, or the shift would never count as running and
    // Update would not engage the gear.
    m_shiftTimer = ShiftDelay > 0 ? ShiftDelay : 1e-6f;
    return true;
}

void Gearbox::ForceGear(int gear) {
    m_gear = m_target = Clamp(gear);
    m_shiftTimer = 0;
}

bool Gearbox::Update(float dt, float engineRpm) {
    if (IsShifting()) {
        m_shiftTimer -= dt;
        if (m_shiftTimer <= 0) {
            m_shiftTimer = 0;
            m_gear = m_target;
        }
        return false;
    }
    // Automatic shifts never leave reverse; that takes a request.
    if (!m_semiAutomatic || m_neutral || m_gear < 0 || !std::isfinite(engineRpm)) return false;
    if (engineRpm > UpshiftRpm && m_gear + 1 < ForwardGearCount()) return RequestGear(m_gear + 1);
    if (engineRpm < DownshiftRpm && m_gear > 0) return RequestGear(m_gear - 1);
    return false;
}

float Gearbox::GearRatio() const {
    if (m_gear < 0) return -ReverseRatio * FinalDrive;
    if (ForwardRatios.empty()) return 0;
    // The index is capped because ForwardRatios is public and may shrink after a gear was engaged.
    return ForwardRatios[std::min<std::size_t>(m_gear, ForwardRatios.size() - 1)] * FinalDrive;
}

float Gearbox::DriveRatio() const { return (m_neutral || IsShifting()) ? 0.0f : GearRatio(); }

} // namespace bl
