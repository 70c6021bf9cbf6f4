/*
 * Turns control points into a smooth curve that can be asked by distance. Build makes one cubic
 * polynomial per segment, then samples the curve into two parallel tables: parameters, and the
 * distance reached at each. ParamAtDistance and DistanceAtParam interpolate in those tables in
 * either direction, while PointAtParam and TangentAtParam evaluate the polynomials. With fewer
 * than two points there are no segments, and the queries return fallbacks.
 */
#include "engine/spline/CatmullRom.h"

#include <algorithm>
#include <cmath>

namespace bl {

int ArcLengthCurve::SegmentCount() const {
    int n = static_cast<int>(m_points.size());
    if (n < 2) return 0;
    return m_closed ? n : n - 1;
}

Vec3 ArcLengthCurve::P(int i) const {
    int n = static_cast<int>(m_points.size());
    // The double modulo keeps negative indices in range: with 4 points, -1 gives (-1 + 4) % 4 = 3,
    // the last point.
    if (m_closed) return m_points[((i % n) + n) % n];
    // Open curves extend their ends linearly so the first and last segments
    // start and end exactly on the end points.
    if (i < 0) return m_points[0] * 2.0f - m_points[1];
    if (i >= n) return m_points[n - 1] * 2.0f - m_points[n - 2];
    return m_points[i];
}

ArcLengthCurve::Segment ArcLengthCurve::MakeSegment(int i) const {
    const Vec3 p0 = P(i - 1), p1 = P(i), p2 = P(i + 1), p3 = P(i + 2);
    return {2.0f * p1, -p0 + p2, 2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3, -p0 + 3.0f * p1 - 3.0f * p2 + p3};
}

Vec3 ArcLengthCurve::Evaluate(const Segment& s, float u) {
    // The terms are added in the order of the written-out polynomial, so a point
    // is the same float for float whether its segment was cached or not.
    const float u2 = u * u, u3 = u2 * u;
    return 0.5f * (s.A + s.B * u + s.C * u2 + s.D * u3);
}

Vec3 ArcLengthCurve::PointAtParam(float t) const {
    int segs = SegmentCount();
    if (segs == 0) return m_points.empty() ? Vec3(0) : m_points[0];
    t = std::clamp(t, 0.0f, static_cast<float>(segs));
    // The end of the curve belongs to the last segment: with 3 segments, t = 3 gives i = 2 and u =
    // 1.
    int i = std::min(static_cast<int>(std::floor(t)), segs - 1);
    float u = t - static_cast<float>(i);
    return Evaluate(m_segments[size_t(i)], u);
}

Vec3 ArcLengthCurve::TangentAtParam(float t) const {
    int segs = SegmentCount();
    if (segs == 0) return kForward;
    t = std::clamp(t, 0.0f, static_cast<float>(segs));
    int i = std::min(static_cast<int>(std::floor(t)), segs - 1);
    float u = t - static_cast<float>(i);
    // The derivative of the segment's polynomial, its terms as MakeSegment wrote them
    // out (the same floats as from the four points).
    const Segment& s = m_segments[size_t(i)];
    Vec3 d = 0.5f * (s.B + 2.0f * s.C * u + 3.0f * s.D * u * u);
    float l = glm::length(d);
    // Coincident control points can leave a zero derivative, so the chord is used; the tiny z
    // keeps normalize from a zero vector when the chord is zero too.
    return l > 1e-6f ? d / l : glm::normalize(P(i + 1) - P(i) + Vec3(0, 0, 1e-6f));
}

void ArcLengthCurve::Build(const std::vector<Vec3>& points, bool closed, int samplesPerSegment) {
    m_points = points;
    // Closing takes at least three points; two stay an open line.
    m_closed = closed && points.size() > 2;
    m_params.clear();
    m_dists.clear();
    m_length = 0;
    m_segments.clear();
    int segs = SegmentCount();
    if (segs == 0) return;
    // The segments must exist before the sampling below, which reads them through PointAtParam.
    for (int i = 0; i < segs; ++i)
        m_segments.push_back(MakeSegment(i));
    int total = segs * std::max(2, samplesPerSegment);
    m_params.reserve(size_t(total) + 1);
    m_dists.reserve(size_t(total) + 1);
    Vec3 prev = PointAtParam(0);
    m_params.push_back(0);
    m_dists.push_back(0);
    for (int k = 1; k <= total; ++k) {
        float t = static_cast<float>(segs) * static_cast<float>(k) / static_cast<float>(total);
        Vec3 p = PointAtParam(t);
        // Adds straight chords, so a bend measures slightly short; more samples bring it closer.
        m_length += glm::length(p - prev);
        prev = p;
        m_params.push_back(t);
        m_dists.push_back(m_length);
    }
}

float ArcLengthCurve::ParamAtDistance(float d) const {
    if (m_dists.empty()) return 0;
    if (d <= 0) return 0;
    if (d >= m_length) return m_params.back();
    // Finds the first entry at or past d. Between entries 4 and 6, d = 5 gives f = 0.5, halfway
    // between their parameters.
    auto it = std::lower_bound(m_dists.begin(), m_dists.end(), d);
    size_t i = static_cast<size_t>(it - m_dists.begin());
    if (i == 0) return 0;
    float d0 = m_dists[i - 1], d1 = m_dists[i];
    float f = d1 > d0 ? (d - d0) / (d1 - d0) : 0;
    return m_params[i - 1] + (m_params[i] - m_params[i - 1]) * f;
}

float ArcLengthCurve::DistanceAtParam(float t) const {
    if (m_params.empty()) return 0;
    auto it = std::lower_bound(m_params.begin(), m_params.end(), t);
    size_t i = static_cast<size_t>(it - m_params.begin());
    if (i == 0) return 0;
    if (i >= m_params.size()) return m_length;
    float f = (t - m_params[i - 1]) / (m_params[i] - m_params[i - 1]);
    return m_dists[i - 1] + (m_dists[i] - m_dists[i - 1]) * f;
}

} // namespace bl
