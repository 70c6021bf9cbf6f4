#pragma once
// Keyboard and game controller on a desktop, played through the on-screen controls
// exactly as a finger plays them: the drive key is a finger pressed on the wheel's
// hold area, the turn keys (or the stick) circle that finger around the wheel's
// centre, the other keys tap the HUD's gear and pause buttons and the default
// button of whatever result screen is open. So the wheel, the bus and the analytics
// cannot tell these from touches.
//
// Two derived pointers (Input::FirstDerivedPointerId and the next) stand for the
// fingers: one on the wheel, one for taps. A press of the mouse or a real finger
// lifts the wheel finger and the keys stand aside until the drive control is
// pressed anew; while a real pointer is held the keys do not press the wheel.
//
// Wheel finger: pressed on the hold area right of the centre, it turns at
// Bindings.TurnRateDegreesPerSecond towards the angle the keys ask for (full lock
// for a key, in proportion for the stick; with the gentle key held, that share of
// Bindings.GentleTurnLock, where it stays while the keys are held). With nothing
// asked it circles back by the wheel's own spring-back speed per frame, so the held
// wheel returns to centre as a released one would.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "game/driving/InputBindings.h"

namespace bl {
class Button;
class GameObject;
} // namespace bl
class GameScreen;

class DesktopControls : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "DesktopControls"; }

    static constexpr int WheelPointerId = bl::Input::FirstDerivedPointerId;
    static constexpr int TapPointerId = bl::Input::FirstDerivedPointerId + 1;

    // Read from the "input" settings group when the component wakes (set
    // LoadBindings false in the scene to keep what code put here).
    InputBindings Bindings = InputBindings::Defaults();
    bool LoadBindings = true;
    // Where the finger rests from the wheel's centre, as a fraction of the HUD's
    // SpeakerRadius (inside the hold area, well outside the wheel's dead zone).
    float HoldRadiusFraction = 0.6f;
    // Where the finger goes down: degrees from screen up on the right of the centre
    // (1..179; 90 = level with it), so small turns either way keep it on that side.
    float PressAngle = 90;

    // The steering asked for this frame, -1..1 (keys: full; stick: as pushed).
    float SteerRequest() const { return m_steer; }
    bool HoldsWheel() const { return m_holding; }

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    bool Held(InputBindings::Action a) const;
    bool Pressed(InputBindings::Action a) const;
    float ReadSteer() const;
    void ReadPadAxes();
    void Tap(bl::Button* button);
    void Tap(bl::GameObject* target);
    void TapAt(const bl::Vec2& uiPoint);
    bool PressPause();
    bool PressConfirm();
    void PressGear();
    void DriveWheel(bool realPointerHeld);
    void ReleaseWheel();
    bool PressWouldReachTouchPad(const bl::Vec2& uiPoint) const;
    // unsignedDeg from screen up, on the right of the centre or the left.
    bl::Vec2 FingerPoint(const GameScreen& hud, float unsignedDeg, bool right) const;
    bl::Vec2 WheelCentre(const GameScreen& hud) const;

    float m_steer = 0;
    bool m_holding = false;
    bool m_yielded = false; // a real pointer took over; wait for a fresh drive press
    float m_fingerU = 90;   // degrees from screen up, seen from the wheel's centre
    bool m_fingerRight = true;
    bl::Vec2 m_centre{0, 0}; // UI screen space
    bool m_grabbed = false;
    bl::Vec2 m_fingerPx{0, 0};
    std::uint64_t m_pressFrame = 0;
    std::uint64_t m_retryFrame = 0;
    bool m_tapPending = false;
    bl::Vec2 m_tapPx{0, 0};
    // Pad axes bound to actions, past their threshold now / on the previous frame.
    std::uint8_t m_axisHeld = 0;
    std::uint8_t m_axisWasHeld = 0;
};
