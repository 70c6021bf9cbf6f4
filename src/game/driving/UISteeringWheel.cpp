#include "game/driving/UISteeringWheel.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenSpace.h"
#include "game/core/GamePlay.h"

namespace {
constexpr float kApproxZero = 1e-5f;

// Round half to even, independent of the floating-point environment.
float RoundHalfEven(float v) {
    const float lower = std::floor(v);
    const float diff = v - lower;
    if (diff > 0.5f) return lower + 1;
    if (diff < 0.5f) return lower;
    return std::fmod(lower, 2.0f) == 0 ? lower : lower + 1;
}
} // namespace

float UISteeringWheel::RoundedInput(float angle, float maximum) {
    if (maximum == 0) return 0;
    return RoundHalfEven(angle / maximum * 100) / 100;
}

float UISteeringWheel::FingerDirection(const bl::Vec2& center, const bl::Vec2& pointer) {
    const bl::Vec2 v = pointer - center;
    const float len = glm::length(v);
    if (len < 1e-6f) return 0;
    // Unsigned angle to screen up (0, 1).
    const float c = std::clamp(v.y / len, -1.0f, 1.0f);
    return glm::degrees(std::acos(c));
}

bool UISteeringWheel::PointerPosition(bl::Vec2& out) {
    if (bl::PointerUiPosition(PointerId, out)) {
        m_lastPointer = out;
        return true;
    }
    // The finger is gone (lifted between frames): keep its last known place so the
    // wheel does not jump before the release arrives.
    out = m_lastPointer;
    return false;
}

void UISteeringWheel::Start() {
    TakeCenter();
}

void UISteeringWheel::TakeCenter() {
    if (rectTransform) {
        const bl::Vec3 p = rectTransform->Position();
        steeringWheelCenter = {p.x, p.y};
    }
}

void UISteeringWheel::OnEnable() {
    steeringWheelAngle = 0;
    steeringWheelPressed = false;
    RotateImage();
}

void UISteeringWheel::OnPress() {
    if (GamePlay* gp = GamePlay::Instance(); gp && !gp->CanTurn) return;
    steeringWheelPressed = true;
    // The wheel does not move during a press, but the screen may have changed size
    // (or the safe area moved it) since Start; the HUD's press test uses the live
    // rect, so the steering centre must agree with it.
    TakeCenter();
    bl::Vec2 p;
    PointerPosition(p);
    steeringWheelTempAngle = FingerDirection(steeringWheelCenter, p);
}

void UISteeringWheel::OnRelease() {
    steeringWheelPressed = false;
}

void UISteeringWheel::Update() {
    WheelStep();
    input = RoundedInput(steeringWheelAngle, steeringWheelMaximumsteerAngle);
}

void UISteeringWheel::WheelStep() {
    if (steeringWheelPressed) {
        bl::Vec2 p;
        PointerPosition(p);
        steeringWheelNewAngle = FingerDirection(steeringWheelCenter, p);
        if (glm::length(p - steeringWheelCenter) > steeringWheelCenterDeadZoneRadius) {
            const float delta = steeringWheelNewAngle - steeringWheelTempAngle;
            // The direction is unsigned, so which way it grows depends on the side:
            // clockwise is growing on the right and shrinking on the left.
            if (p.x > steeringWheelCenter.x)
                steeringWheelAngle += delta;
            else
                steeringWheelAngle -= delta;
        }
        const float maximum = steeringWheelMaximumsteerAngle;
        if (steeringWheelAngle > maximum) steeringWheelAngle = maximum;
        if (steeringWheelAngle < -maximum) steeringWheelAngle = -maximum;
        if (GamePlay* gp = GamePlay::Instance()) {
            if (gp->CannotTurRight) steeringWheelAngle = std::min(steeringWheelAngle, 0.0f);
            if (gp->CannotTurnLeft) steeringWheelAngle = std::max(steeringWheelAngle, 0.0f);
        }
        steeringWheelTempAngle = steeringWheelNewAngle;
        RotateImage();
        return;
    }
    if (std::abs(steeringWheelAngle) < kApproxZero) {
        RotateImage();
        return;
    }
    // Per rendered frame, not per second: the spring-back takes a fixed number of
    // frames whatever the frame rate.
    if (std::abs(steeringWheelResetPosSpeed) > std::abs(steeringWheelAngle)) {
        steeringWheelAngle = 0;
        return;
    }
    if (steeringWheelAngle > 0)
        steeringWheelAngle -= steeringWheelResetPosSpeed;
    else
        steeringWheelAngle += steeringWheelResetPosSpeed;
    RotateImage();
}

void UISteeringWheel::RotateImage() {
    // A positive angle shows clockwise: negative about the axis out of the screen.
    if (rectTransform) rectTransform->SetLocalEulerAngles({0, 0, -steeringWheelAngle});
}
