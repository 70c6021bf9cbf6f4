/*
 * Places this object behind its target and turns it to face it, easing heading and height while
 * the horizontal distance stays fixed. The last heading and height are read back from the object's
 * own transform, so anything else that moves it changes where the easing continues.
 */
#include "game/driving/SmoothFollow.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/core/GamePlay.h"

namespace {
// The position `distance` behind `target` along the heading `headingDeg`.
bl::Vec3 BehindTarget(const bl::Vec3& target, float headingDeg, float distance) {
    const bl::Quat turn = glm::angleAxis(glm::radians(headingDeg), bl::kUp);
    return target - (turn * bl::kForward) * distance;
}
} // namespace

void SmoothFollow::LateUpdate() {
    GamePlay* game = GamePlay::Instance();
    if (DontFollowOnDead && game && game->IsPlayerDead) return;
    if (!target) return;

    const float dt = bl::Time::DeltaTime();
    bl::Transform* self = transform();
    const float wantedAngle = target->EulerAngles().y;
    const float wantedHeight = target->Position().y + height;
    // The product is the share of the gap closed this frame: 3 * 0.02 s closes 6 %. Clamping stops
    // a long frame, say 0.5 s giving 1.5, from overshooting.
    const float angle = bl::LerpAngle(self->EulerAngles().y, wantedAngle, bl::Clamp01(rotationDamping * dt));
    const float y = bl::Lerp(self->Position().y, wantedHeight, bl::Clamp01(heightDamping * dt));

    // Only heading and height lag; the rig keeps up with the target horizontally.
    bl::Vec3 position = BehindTarget(target->Position(), angle, distance);
    position.y = y;
    self->SetPosition(position);
    self->LookAt(target->Position());
}

// Jumps to the resting pose with no easing, even while the player is dead.
void SmoothFollow::ResetCamera() {
    if (!target) return;
    bl::Vec3 position = BehindTarget(target->Position(), target->EulerAngles().y, distance);
    position.y = target->Position().y + height;
    transform()->SetPosition(position);
    transform()->LookAt(target->Position());
}
