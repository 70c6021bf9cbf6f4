#pragma once
// A self-contained shake for a camera object: random heading jolts that fade with
// the remaining duration, with a white flash over the view when it starts.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace bl {
class SpriteRenderer;
}

class CameraShake : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "CameraShake"; }

    bl::Ref<bl::SpriteRenderer> Flash;
    bool debugMode = false;
    float shakeAmount = 0;   // degrees; the current amplitude
    float shakeDuration = 0; // what is left of the shake; decays every frame
    bool smooth = false;
    float smoothAmount = 5; // per second

    void ShakeCamera();
    void ShakeCamera(float amount, float duration);
    void ShakeIt();

    bool IsRunning() const { return isRunning; }

protected:
    void Start() override;
    void OnDisable() override;

private:
    bl::Task Shake();
    void HideFlash();

    float shakePercentage = 0;
    float startAmount = 0, startDuration = 0;
    bool isRunning = false;
    float defaultShake = 0, defaultDuration = 0;
    float cameraXRot = 0; // degrees
};
