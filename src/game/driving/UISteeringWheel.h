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
    float steeringWheelMaximumsteerAngle = 270;   // degrees
    float steeringWheelResetPosSpeed = 20;        // degrees per frame
    float steeringWheelCenterDeadZoneRadius = 5;  // screen pixels

    // The pointer (Input id) that turns the wheel; the HUD sets it before OnPress.
    int PointerId = 0;

    float input = 0;
    float steeringWheelAngle = 0;

    void OnPress();
    void OnHold() {}
    void OnRelease();

protected:
    void Start() override;
    void OnEnable() override;
    void Update() override;

private:
    bool steeringWheelPressed = false;
    bl::Vec2 steeringWheelCenter{0, 0}; // UI screen space (pixels, bottom-left)
    float steeringWheelTempAngle = 0;
    float steeringWheelNewAngle = 0;
};
