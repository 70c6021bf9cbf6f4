/*
 * Evaluates a path through waypoints by normalised distance. ParamAt turns the distance into a
 * curve parameter, and Curve supplies the cached world-space curve, rebuilding it when the dirty
 * flag is set or the object's matrix has changed. The setters mark the cache dirty; code that
 * writes `waypoints` or `looped` directly has to call InvalidateDistanceCache.
 */
#include "engine/camera/SmoothPath.h"

#include <algorithm>
#include <cmath>

namespace bl {

void SmoothPath::SetWaypoint(int i, const PathWaypoint& w) {
    if (i < 0 || i >= WaypointCount()) return;
    waypoints[i] = w;
    m_dirty = true;
}

void SmoothPath::SetWaypointPosition(int i, const Vec3& p) {
    if (i < 0 || i >= WaypointCount()) return;
    waypoints[i].position = p;
    m_dirty = true;
}

const ArcLengthCurve& SmoothPath::Curve() const {
    const Mat4& m = transform()->LocalToWorldMatrix();
    if (m_dirty || m != m_builtFor) {
        // A path on a moving object is rebuilt every frame: reuse the scratch list.
        m_world.clear();
        for (auto& w : waypoints)
            m_world.push_back(Vec3(m * Vec4(w.position, 1)));
        m_curve.Build(m_world, looped);
        m_builtFor = m;
        m_dirty = false;
    }
    return m_curve;
}

float SmoothPath::PathLength() const {
    return Curve().Length();
}

float SmoothPath::ParamAt(float t) const {
    auto& c = Curve();
    // A looped path wraps, so 1.25 becomes 0.25 and -0.25 becomes 0.75; an open one stops at its
    // ends.
    t = looped ? t - std::floor(t) : std::clamp(t, 0.0f, 1.0f);
    return c.ParamAtDistance(t * c.Length());
}

Vec3 SmoothPath::EvaluatePosition(float t) const {
    if (waypoints.empty()) return transform()->Position();
    if (waypoints.size() == 1) return transform()->TransformPoint(waypoints[0].position);
    return Curve().PointAtParam(ParamAt(t));
}

Vec3 SmoothPath::EvaluateTangent(float t) const {
    if (waypoints.size() < 2) return transform()->Forward();
    return Curve().TangentAtParam(ParamAt(t));
}

float SmoothPath::EvaluateRoll(float t) const {
    if (waypoints.empty()) return 0;
    if (waypoints.size() == 1) return waypoints[0].roll;
    float p = ParamAt(t);
    int n = WaypointCount();
    // The whole part of the parameter is the segment: 2.25 mixes the rolls of waypoints 2 and 3 by
    // 0.25. The clamps cover the far end, where no next waypoint exists.
    int i = std::clamp(static_cast<int>(std::floor(p)), 0, n - 1);
    int j = looped ? (i + 1) % n : std::min(i + 1, n - 1);
    float u = p - std::floor(p);
    return Lerp(waypoints[i].roll, waypoints[j].roll, u);
}

Quat SmoothPath::EvaluateOrientation(float t) const {
    Vec3 fwd = EvaluateTangent(t);
    Vec3 up = std::abs(glm::dot(fwd, kUp)) > 0.999f ? Vec3(0, 0, 1) : kUp;
    Quat q = glm::quatLookAtLH(fwd, up);
    // Multiplying on the right rolls about the camera's own forward axis rather than the world's
    // Z.
    return q * glm::angleAxis(glm::radians(EvaluateRoll(t)), Vec3(0, 0, 1));
}

} // namespace bl
