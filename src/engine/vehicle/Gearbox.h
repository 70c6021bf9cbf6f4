#pragma once
// Gear selection with a shift delay. Gears: -1 reverse, 0 first forward gear, 1 the
// second, ... While a shift runs no torque reaches the wheels; it completes after
// ShiftDelay seconds. In semi-automatic mode the forward gears change by themselves
// with engine speed, and the driver only chooses drive (gear 0) or reverse (-1); with
// it off the gearbox stays in the requested gear.
#include <vector>

namespace bl {

class Gearbox {
public:
    std::vector<float> ForwardRatios{3.4f, 2.0f, 1.4f, 1.0f};
    float ReverseRatio = 3.4f;     // magnitude; reverse drives backwards
    float FinalDrive = 4.5f;
    float ShiftDelay = 0.4f;       // seconds of game time
    float UpshiftRpm = 1900.0f;    // semi-automatic thresholds
    float DownshiftRpm = 1000.0f;

    // Starts a shift to `gear` (clamped to -1 .. last forward gear). Requesting the
    // gear already engaged does nothing; a request during a shift retargets it.
    // Returns true when a new shift started (the caller plays the sound).
    bool RequestGear(int gear);
    // Advances shift timers; in semi-automatic mode picks the forward gear for
    // `engineRpm`. Returns true when it started an automatic shift.
    bool Update(float dt, float engineRpm);

    int Gear() const { return m_gear; }              // engaged gear (the old one while shifting)
    int TargetGear() const { return m_target; }      // where the running shift goes
    bool IsShifting() const { return m_shiftTimer > 0; }
    bool SemiAutomatic() const { return m_semiAutomatic; }
    void SetSemiAutomatic(bool on) { m_semiAutomatic = on; }
    bool Neutral() const { return m_neutral; }
    void SetNeutral(bool neutral) { m_neutral = neutral; }
    // Signed total ratio of the engaged gear (negative in reverse), 0 when no drive:
    // shifting or neutral.
    float DriveRatio() const;
    // Ratio of the engaged gear regardless of clutch state (engine speed from wheels).
    float GearRatio() const;
    int ForwardGearCount() const { return static_cast<int>(ForwardRatios.size()); }
    // Immediate gear set, no delay, no sound (spawning).
    void ForceGear(int gear);

private:
    int Clamp(int gear) const;
    int m_gear = 0;
    int m_target = 0;
    float m_shiftTimer = 0;
    bool m_semiAutomatic = true;
    bool m_neutral = false;
};

} // namespace bl
