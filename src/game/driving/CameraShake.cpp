/*
 * Jolts the camera's heading at random while a duration runs down, with one coroutine doing the
 * work. The public calls set the amplitude, the duration and their start values; a running Shake
 * reads these anew each frame, so a further call reshapes the shake in progress. ShakeIt replays
 * the values saved in Start, so it needs Start to have run.
 */
#include "game/driving/CameraShake.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"

namespace {
constexpr float kStopBelow = 0.01f;
constexpr float kDecayRate = 5.5f; // of the remaining duration, per second
constexpr float kFlashFade = 0.6f; // seconds
const bl::Color kFlashEnd{1, 1, 1, 0.5f};

// Normalised linear blend along the shorter way round.
bl::Quat Nlerp(const bl::Quat& a, bl::Quat b, float t) {
    // A quaternion and its negative are the same rotation; a negative dot product means the blend
    // would go the long way.
    if (glm::dot(a, b) < 0) b = -b;
    return glm::normalize(glm::lerp(a, b, t));
}
} // namespace

void CameraShake::Start() {
    if (debugMode) ShakeCamera();
    defaultShake = shakeAmount;
    defaultDuration = shakeDuration;
    cameraXRot = transform()->EulerAngles().x;
}

void CameraShake::OnDisable() {
    // Tasks stop with the object; without this a shake cut short by deactivation
    // would block every later one.
    isRunning = false;
}

void CameraShake::ShakeCamera() {
    startAmount = shakeAmount;
    startDuration = shakeDuration;
    if (!isRunning) StartTask(Shake());
}

void CameraShake::ShakeCamera(float amount, float duration) {
    shakeAmount += amount;
    shakeDuration += duration;
    // The sums become the new full strength: 0.2 left plus 0.5 restarts the fade from 0.7.
    startAmount = shakeAmount;
    startDuration = shakeDuration;
    if (!isRunning) StartTask(Shake());
}

void CameraShake::ShakeIt() {
    // Zeroed first because the call below adds; otherwise repeated calls would stack.
    shakeAmount = 0;
    shakeDuration = 0;
    ShakeCamera(defaultShake, defaultDuration);
}

void CameraShake::HideFlash() {
    if (Flash) Flash->gameObject()->SetActive(false);
}

bl::Task CameraShake::Shake() {
    isRunning = true;
    if (Flash) {
        bl::SpriteRenderer* flash = Flash.Get();
        flash->gameObject()->SetActive(true);
        flash->SetColor(bl::Colors::White);
        bl::Sequence fade = bl::Tweens::NewSequence();
        fade.SetTarget(flash);
        fade.Append(bl::Tweens::To([flash] { return flash->Color(); },
                                   [flash](bl::Vec4 c) { flash->SetColor(c); }, kFlashEnd, kFlashFade))
            .AppendCallback([flash] { flash->gameObject()->SetActive(false); });
    }
    while (shakeDuration > kStopBelow) {
        const float dt = bl::Time::DeltaTime();
        const bl::Vec3 r = bl::Random::InsideUnitSphere() * shakeAmount;
        shakePercentage = startDuration > 0 ? shakeDuration / startDuration : 0;
        // Amplitude follows the share of duration left: 4 degrees over 1 drops to 2 at 0.5.
        shakeAmount = startAmount * shakePercentage;
        // Loses a share of what is left; the clamp makes a very long frame end at 0 rather than
        // below it.
        shakeDuration = bl::Lerp(shakeDuration, 0, bl::Clamp01(dt * kDecayRate));
        const bl::Quat goal = bl::EulerToQuat({cameraXRot, r.y, 0});
        bl::Transform* self = transform();
        if (smooth)
            self->SetLocalRotation(Nlerp(self->LocalRotation(), goal, bl::Clamp01(dt * smoothAmount)));
        else
            self->SetLocalRotation(goal);
        co_await bl::NextFrame();
    }
    HideFlash();
    isRunning = false;
}
