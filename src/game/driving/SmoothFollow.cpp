#include "game/driving/SmoothFollow.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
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
    const float wantedHeight = std::max(target->Position().y, StandHeight(target->Position())) + height;
    const float angle = bl::LerpAngle(self->EulerAngles().y, wantedAngle, bl::Clamp01(rotationDamping * dt));
    const float y = bl::Lerp(self->Position().y, wantedHeight, bl::Clamp01(heightDamping * dt));

    // Only heading and height lag; the rig keeps up with the target horizontally.
    bl::Vec3 position = BehindTarget(target->Position(), angle, distance);
    position.y = y;
    self->SetPosition(position);
    self->LookAt(target->Position());
}

float SmoothFollow::StandHeight(const bl::Vec3& at) {
    // Only what never moves counts as ground: the bus itself, traffic and triggers do
    // not. A ray: whether there is ground is all that counts, and a swept sphere cost
    // as much as the physics step (a time-of-impact test per road triangle it passed).
    bl::RaycastHit hit;
    if (bl::Physics::Raycast(at + bl::kUp * 0.5f, -bl::kUp, hit, GroundProbe + 0.5f, bl::kAllLayers, false,
                             true) ||
        !m_hasStood) {
        m_standHeight = at.y;
        m_hasStood = true;
    }
    return m_standHeight;
}

void SmoothFollow::ResetCamera() {
    if (!target) return;
    m_hasStood = false;
    bl::Vec3 position = BehindTarget(target->Position(), target->EulerAngles().y, distance);
    position.y = target->Position().y + height;
    transform()->SetPosition(position);
    transform()->LookAt(target->Position());
}
