#pragma once
// The on-screen steering wheel: turned by circling a finger around its centre,
// springs back when released, publishes `input` in [-1, 1] in steps of 0.01.
// Presses are detected by the HUD, which calls OnPress/OnRelease.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace bl {
class RectTransform;
}

class UISteeringWheel : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "UISteeringWheel"; }

    bl::Ref<bl::RectTransform> rectTransform;
    float steeringWheelMaximumsteerAngle = 270;  // degrees
    float steeringWheelResetPosSpeed = 20;       // degrees per frame
    float steeringWheelCenterDeadZoneRadius = 5; // screen pixels

    // The pointer (Input id) that turns the wheel; the HUD sets it before OnPress.
    int PointerId = 0;

    float input = 0;
    float steeringWheelAngle = 0;

    void OnPress();
    void OnHold() {}
    void OnRelease();
    bool IsPressed() const { return steeringWheelPressed; }

    // The published value for an angle: angle / maximum in hundredths, rounded half
    // to even (12.5 -> 0.12, 13.5 -> 0.14).
    static float RoundedInput(float angle, float maximum);
    // The finger's direction seen from the centre: the unsigned angle to screen up,
    // 0..180 degrees (UI screen space).
    static float FingerDirection(const bl::Vec2& center, const bl::Vec2& pointer);

protected:
    void Start() override;
    void OnEnable() override;
    void Update() override;

private:
    void WheelStep();
    void TakeCenter();
    void RotateImage();
    bool PointerPosition(bl::Vec2& out);

    bool steeringWheelPressed = false;
    bl::Vec2 steeringWheelCenter{0, 0}; // UI screen space (pixels, bottom-left)
    float steeringWheelTempAngle = 0;
    float steeringWheelNewAngle = 0;
    bl::Vec2 m_lastPointer{0, 0};
};
