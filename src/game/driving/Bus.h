#pragma once
// The player's bus: turns the game's simple controls (hold, wheel, gear) into the
// vehicle controller's driver input, runs the slow start, reacts to bumps and
// takes the hearts when the bus falls.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "game/core/GameConfigs.h"

namespace bl {
class VehicleController;
struct DriverInput;
} // namespace bl
class BusCamera;
class CarLight;

class Bus : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "Bus"; }

    bl::Ref<bl::VehicleController> Vehicle;
    bl::Ref<::BusCamera> BusCamera;
    bl::Ref<CarLight> BrakeLeft, BrakeRight, ReverseLeft, ReverseRight, IndicatorLeft, IndicatorRight;
    bl::DriverInput* inputs = nullptr; // the shared driver-input record, from Start
    bool IsFallDead = false;
    std::shared_ptr<::CarConfig> CarConfig;
    float UIButtonSensitivity = 100;
    float UIButtonGravity = 100;
    float startCarSpeed = 3;
    float straightCarThrottle = 1;
    float turnedCarThrottle = 1;

    float sensitivity() const { return UIButtonSensitivity; }
    float gravity() const { return UIButtonGravity; }
    bool IsStartSlowMove() const { return m_startSlowMove; }

    void SetGearD();
    void SetGearR();
    void SetStartEngineBrake();
    void SetStartEngine();
    void DisableShiftingSoundOnce();
    void OnFallDead();
    float GetInput(float last, bool on) const;
    void FeedVPC();

private:
    // Private state is the driving helper's to add (ramps, slow start, hits).
    bool m_startSlowMove = false;
};
