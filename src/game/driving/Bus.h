#pragma once
// The player's bus: turns the game's simple controls (hold, wheel, gear) into the
// vehicle controller's driver input, runs the slow start, reacts to bumps and
// takes the hearts when the bus falls.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "game/core/GameConfigs.h"

namespace bl {
class OnScreenControls;
class VehicleController;
struct Collision;
struct DriverInput;
} // namespace bl
class BusCamera;
class CarLight;
class GuideScreen;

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

    void OnCollisionEnter(const bl::Collision& collision) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void OnHited();
    void HideLights();
    bl::Task EnableShiftingSoundLater();
    bl::Task SetupLightsNextFrame();
    // The tutorial overlay of the HUD, or null where there is no HUD (tests, tools).
    static GuideScreen* Guide();
    static float WheelInput();

    float m_lastHitTime = 0; // game time, seconds
    float throttleInput = 0, brakeInput = 0, handbrakeInput = 0;
    float steeringWheelInput = 0;
    // Other steering sources of the input sum; nothing sets them in this game.
    float leftInput = 0, rightInput = 0, gyroInput = 0, joystickInput = 0;
    float boostInput = 1;
    bool m_hasMoved = false;
    bool m_startSlowMove = false;
    float m_maxSpeed = 0; // km/h, the controller's own limit
    bool m_StartEngineBrake = false;
    // Who owns `inputs` when it is the shared record: a record that went away with
    // its owner is never written.
    bl::Ref<bl::OnScreenControls> m_inputsOwner;
    bl::TaskHandle m_shiftSoundTask;
};
