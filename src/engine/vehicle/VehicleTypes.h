#pragma once
// Shared types of the vehicle package.
//
// Conventions (the whole package): a vehicle's local frame is forward = +Z, up = +Y,
// right = -X (right-handed, Y up, as engine/core/Math.h). Steer +1 turns the
// vehicle to its right: seen from above, the heading turns from +Z towards -X, a
// negative yaw rate about +Y. Speeds are km/h, signed: negative while rolling
// backwards.
namespace bl {

// The driver's controls, read by the vehicle once per physics tick. Throttle, brake,
// handbrake and boost are 0..1, steer is -1 (full left) .. +1 (full right). Values
// outside are clamped; NaN or infinite values are treated as 0 (and logged once).
struct DriverInput {
    float Throttle = 0;
    float Brake = 0;
    float Steer = 0;
    float Handbrake = 0;
    float Boost = 0; // extra torque only on vehicles whose settings enable boost
};

// Turn-indicator state; the values are part of the game's contract.
enum class IndicatorState : int { Off = 0, Right = 1, Left = 2, All = 3 };

enum class VehicleLamp : int { Brake = 0, Reverse = 1, IndicatorLeft = 2, IndicatorRight = 3 };

// How a vehicle light is lit by the renderer: per pixel, per vertex (the cheapest),
// or the renderer's choice.
enum class LightRenderMode : int { Auto = 0, ForcePixel = 1, ForceVertex = 2 };

// Told when a lamp goes on or off (brake, reverse, each blink of an indicator), after
// the physics tick that changed it. The renderer switches emissive lamp materials here.
class IVehicleLampHook {
public:
    virtual ~IVehicleLampHook() = default;
    virtual void OnLampChanged(VehicleLamp lamp, bool on) = 0;
};

// Asked to play the gear-shift sound when a shift starts and the sound is allowed.
// Gears: -1 reverse, 0 first forward gear, 1 second, ...
class IGearShiftSoundHook {
public:
    virtual ~IGearShiftSoundHook() = default;
    virtual void OnGearShiftSound(int fromGear, int toGear) = 0;
};

} // namespace bl
