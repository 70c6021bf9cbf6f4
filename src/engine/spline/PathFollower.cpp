/*
 * While following, Update advances a distance along the spline by speed and game time, brings it
 * back within the route's length, and has Apply place and turn the object there.
 */
#include "engine/spline/PathFollower.h"

#include <cmath>

#include "engine/core/Time.h"

namespace bl {

void PathFollower::Start() {
    SetToStart();
}

void PathFollower::SetPosition(float metres) {
    m_distance = metres;
    Apply();
}

void PathFollower::Update() {
    if (!following || !spline) return;
    float len = spline->Length();
    if (len <= 0) return;
    m_distance += speed * Time::DeltaTime();
    // The floor wraps both ways: on a 10 m route 10.5 becomes 0.5 and, going backwards, -0.5
    // becomes 9.5.
    if (loop || spline->closed)
        m_distance = m_distance - len * std::floor(m_distance / len);
    else
        m_distance = std::clamp(m_distance, 0.0f, len);
    Apply();
}

void PathFollower::Apply() {
    if (!spline) return;
    Transform* self = transform();
    const Transform* path = spline->transform();
    if (!orient || path == self || path->IsChildOf(self)) {
        // A path that rides on the follower moves with it: its tangent after the move.
        self->SetPosition(spline->EvaluatePositionAtDistance(m_distance));
        if (orient) {
            // A negative speed flips the tangent, so the object faces the way it travels.
            Vec3 t = spline->EvaluateTangentAtDistance(m_distance) * (speed < 0 ? -1.0f : 1.0f);
            self->LookAt(self->Position() + t);
        }
        return;
    }
    Vec3 position, tangent;
    spline->EvaluateAtDistance(m_distance, position, tangent);
    self->SetPositionFacing(position, tangent * (speed < 0 ? -1.0f : 1.0f));
}

} // namespace bl
