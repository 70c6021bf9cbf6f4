#pragma once
// A route through control points (smooth Catmull-Rom). Points are stored in the
// spline object's local space; the API takes and gives either space.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/spline/CatmullRom.h"

namespace bl {

enum class Space { World, Local };

class Spline : public Behaviour {
public:
    std::string_view TypeName() const override { return "Spline"; }

    // Local-space control points (as authored in files).
    std::vector<Vec3> points;
    bool closed = false;

    int PointCount() const { return static_cast<int>(points.size()); }
    Vec3 GetPointPosition(int index, Space space = Space::World) const;
    void SetPointPosition(int index, const Vec3& position, Space space = Space::World);
    void SetPoints(std::vector<Vec3> pts, Space space = Space::World);

    float Length() const;                          // metres, world space
    Vec3 EvaluatePosition(float normalized) const; // 0..1 along the length
    Vec3 EvaluateTangent(float normalized) const;  // unit, world space
    Vec3 EvaluatePositionAtDistance(float metres) const;
    Vec3 EvaluateTangentAtDistance(float metres) const;
    // Both of the above at once (one look-up of the distance).
    void EvaluateAtDistance(float metres, Vec3& position, Vec3& tangent) const;
    // Nearest distance along the spline to a world point (coarse search).
    float NearestDistance(const Vec3& worldPoint) const;
    // Bumped whenever the shape changes; path meshes rebuild when it moves.
    int Version() const { return m_version; }

protected:
    void Awake() override { Invalidate(); }

private:
    void Invalidate() {
        m_dirty = true;
        ++m_version;
    }
    const ArcLengthCurve& Curve() const;
    mutable ArcLengthCurve m_curve;
    mutable bool m_dirty = true;
    mutable Mat4 m_builtFor{0.0f};
    mutable uint64_t m_builtVersion = 0; // the transform's Version() when last checked
    mutable uint64_t m_builds = 0;       // curves built so far
    // NearestDistance's samples of the curve of build m_samplesBuild, and the box of
    // each run of kSampleRun of them.
    static constexpr int kSampleRun = 32;
    mutable std::vector<Vec3> m_samples;
    mutable std::vector<Vec3> m_runMin, m_runMax;
    mutable uint64_t m_samplesBuild = 0;
    int m_version = 0;
};

} // namespace bl
