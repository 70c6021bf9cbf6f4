#pragma once
// A smooth camera path through waypoints given in the path object's local space,
// each with a roll angle. Positions along it are normalised 0..1 by distance.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/spline/CatmullRom.h"

namespace bl {

struct PathWaypoint {
    Vec3 position{0, 0, 0}; // path-local
    float roll = 0;         // degrees about the path's tangent
};

class SmoothPath : public Behaviour {
public:
    std::string_view TypeName() const override { return "SmoothPath"; }

    std::vector<PathWaypoint> waypoints;
    bool looped = false;

    int WaypointCount() const { return static_cast<int>(waypoints.size()); }
    // Waypoints may be rewritten at run time (e.g. re-anchored to moving cameras).
    void SetWaypoint(int index, const PathWaypoint& waypoint);
    void SetWaypointPosition(int index, const Vec3& localPosition);
    void InvalidateDistanceCache() { m_dirty = true; }

    float PathLength() const;
    Vec3 EvaluatePosition(float normalized) const;    // world
    Vec3 EvaluateTangent(float normalized) const;     // world, unit
    float EvaluateRoll(float normalized) const;       // degrees
    Quat EvaluateOrientation(float normalized) const; // facing along the tangent, rolled

private:
    const ArcLengthCurve& Curve() const;
    float ParamAt(float normalized) const;
    mutable ArcLengthCurve m_curve;
    mutable std::vector<Vec3> m_world; // world positions of the waypoints, kept for reuse
    mutable bool m_dirty = true;
    mutable Mat4 m_builtFor{0.0f};
};

} // namespace bl
