#pragma once
// Centripetal-free (uniform) Catmull-Rom through control points, with an arc-length
// table so positions can be asked by distance or by a normalised 0..1 position.
#include <vector>

#include "engine/core/Math.h"

namespace bl {

class ArcLengthCurve {
public:
    // Rebuilds the table; `closed` joins the last point back to the first.
    void Build(const std::vector<Vec3>& points, bool closed, int samplesPerSegment = 16);
    bool Empty() const { return m_points.size() < 2; }
    float Length() const { return m_length; }
    // t is a curve parameter in segments (0 .. segmentCount).
    Vec3 PointAtParam(float t) const;
    Vec3 TangentAtParam(float t) const; // normalised
    float ParamAtDistance(float distance) const;
    float DistanceAtParam(float t) const;
    int SegmentCount() const;

private:
    Vec3 P(int i) const;
    // Segment i's polynomial, the terms PointAtParam adds: 2 p1, p2 - p0,
    // 2 p0 - 5 p1 + 4 p2 - p3, -p0 + 3 p1 - 3 p2 + p3 (made once per build; paths
    // on moving objects are rebuilt every frame).
    struct Segment {
        Vec3 A, B, C, D;
    };
    Segment MakeSegment(int i) const;
    static Vec3 Evaluate(const Segment& s, float u);
    std::vector<Vec3> m_points;
    std::vector<Segment> m_segments;
    bool m_closed = false;
    std::vector<float> m_params, m_dists; // monotone table param -> distance
    float m_length = 0;
};

} // namespace bl
