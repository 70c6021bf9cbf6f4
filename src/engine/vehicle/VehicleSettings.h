#pragma once
// Tuning of a raycast vehicle. The defaults are a 12 t city bus: 12 m long, 2.5 m
// wide, 6 m wheelbase, a top speed of about 80 km/h, slow to accelerate and heavy.
// Forces are newtons, lengths metres, speeds km/h, angles degrees.
#include <vector>

#include <glm/glm.hpp>

#include "engine/vehicle/Gearbox.h"
#include "engine/vehicle/TorqueCurve.h"

namespace bl {

struct WheelSettings {
    glm::vec3 Connection{0.0f}; // suspension top, relative to the body origin (centre of mass)
    bool Steered = false;
    bool Driven = false;
    bool Handbrake = false;     // the handbrake acts on this wheel
};

struct VehicleSettings {
    float Mass = 12000.0f;
    // Chassis box relative to the body origin. Its centre sits above the origin so
    // the centre of mass stays low (the bus does not tip in corners).
    glm::vec3 ChassisHalfExtents{1.25f, 1.4f, 6.0f};
    glm::vec3 ChassisOffset{0.0f, 0.9f, 0.0f};
    int Layer = 0;

    float WheelRadius = 0.5f;
    float WheelWidth = 0.3f;
    std::vector<WheelSettings> Wheels{
        {{1.05f, -0.25f, 3.0f}, true, false, false},   // front left
        {{-1.05f, -0.25f, 3.0f}, true, false, false},  // front right
        {{1.05f, -0.25f, -3.0f}, false, true, true},   // rear left
        {{-1.05f, -0.25f, -3.0f}, false, true, true},  // rear right
    };

    float SuspensionRestLength = 0.35f;
    float SuspensionTravel = 0.25f;        // metres of travel either way
    float SuspensionStiffness = 25.0f;     // per unit chassis mass (Bullet's convention)
    float SuspensionCompression = 2.0f;    // damping while compressing, per unit mass
    float SuspensionRelaxation = 3.0f;     // damping while extending, per unit mass
    // Must exceed the static load of one wheel (Mass * g / wheels ~ 29 kN) with margin
    // for bumps, or the bus sinks onto its chassis.
    float MaxSuspensionForce = 150000.0f;
    float TyreFriction = 1.2f;
    float RollInfluence = 0.2f;

    TorqueCurve Torque{{600, 560}, {1000, 760}, {1400, 800}, {1800, 760}, {2200, 620}, {2400, 450}};
    float IdleRpm = 600.0f;
    float MaxRpm = 2400.0f; // fuel cut above
    float DrivelineEfficiency = 0.9f;
    Gearbox Gears;
    bool BoostEnabled = false;
    float BoostTorqueFactor = 1.3f;

    float TopSpeed = 80.0f;        // km/h, the top-speed limit (settable every frame)
    float ReverseTopSpeed = 20.0f; // km/h, reverse never exceeds this or the limit
    float BrakeForce = 15000.0f;   // per wheel at full foot brake
    float HandbrakeForce = 30000.0f; // per handbrake wheel
    float RollingResistance = 0.01f; // of the weight
    float DragArea = 4.9f;           // drag coefficient x frontal area, m^2

    float MaxSteerAngle = 35.0f;       // at rest
    float MaxSteerAngleAtSpeed = 8.0f; // at SteerFadeSpeed and above
    float SteerFadeSpeed = 70.0f;      // km/h
    float SteerRate = 70.0f;           // degrees per second at the road wheels

    // Below this speed with no throttle and the wheels on the ground the bus is held
    // by a constraint: Bullet's raycast wheels have no static friction and would creep.
    float HoldSpeed = 1.0f; // km/h

    float IndicatorPeriod = 0.7f; // seconds for one on-off blink
};

} // namespace bl
