#include "engine/spline/Spline.h"

#include <algorithm>
#include <cmath>

namespace bl {

const ArcLengthCurve& Spline::Curve() const {
    // Walkers ask several times a frame per path; an unmoved transform answers with
    // one compare instead of the matrix's sixteen.
    const Transform& t = *transform();
    if (!m_dirty && t.Version() == m_builtVersion) return m_curve;
    m_builtVersion = t.Version();
    const Mat4& m = t.LocalToWorldMatrix();
    if (m_dirty || m != m_builtFor) {
        std::vector<Vec3> world;
        world.reserve(points.size());
        for (auto& p : points)
            world.push_back(Vec3(m * Vec4(p, 1)));
        m_curve.Build(world, closed);
        ++m_builds;
        m_builtFor = m;
        m_dirty = false;
    }
    return m_curve;
}

Vec3 Spline::GetPointPosition(int i, Space space) const {
    if (i < 0 || i >= PointCount()) return Vec3(0);
    return space == Space::Local ? points[i] : transform()->TransformPoint(points[i]);
}

void Spline::SetPointPosition(int i, const Vec3& p, Space space) {
    if (i < 0 || i >= PointCount()) return;
    points[i] = space == Space::Local ? p : transform()->InverseTransformPoint(p);
    Invalidate();
}

void Spline::SetPoints(std::vector<Vec3> pts, Space space) {
    if (space == Space::World)
        for (auto& p : pts)
            p = transform()->InverseTransformPoint(p);
    points = std::move(pts);
    Invalidate();
}

float Spline::Length() const {
    return Curve().Length();
}

Vec3 Spline::EvaluatePositionAtDistance(float d) const {
    auto& c = Curve();
    // With fewer than two points there is no curve, so the lone point or the object's own position
    // stands in.
    if (c.Empty()) return points.empty() ? transform()->Position() : GetPointPosition(0);
    // Closed routes wrap: at length 100, 105 becomes 5 and -5 becomes 95. On open ones
    // ParamAtDistance holds d to the ends.
    if (closed && c.Length() > 0) d = d - c.Length() * std::floor(d / c.Length());
    return c.PointAtParam(c.ParamAtDistance(d));
}

Vec3 Spline::EvaluateTangentAtDistance(float d) const {
    auto& c = Curve();
    if (c.Empty()) return transform()->Forward();
    if (closed && c.Length() > 0) d = d - c.Length() * std::floor(d / c.Length());
    return c.TangentAtParam(c.ParamAtDistance(d));
}

void Spline::EvaluateAtDistance(float d, Vec3& position, Vec3& tangent) const {
    auto& c = Curve();
    if (c.Empty()) {
        position = points.empty() ? transform()->Position() : GetPointPosition(0);
        tangent = transform()->Forward();
        return;
    }
    if (closed && c.Length() > 0) d = d - c.Length() * std::floor(d / c.Length());
    const float param = c.ParamAtDistance(d);
    position = c.PointAtParam(param);
    tangent = c.TangentAtParam(param);
}

Vec3 Spline::EvaluatePosition(float t) const {
    return EvaluatePositionAtDistance(t * Length());
}
Vec3 Spline::EvaluateTangent(float t) const {
    return EvaluateTangentAtDistance(t * Length());
}

float Spline::NearestDistance(const Vec3& p) const {
    // The curve is fetched once for the whole scan; each sample is the point
    // EvaluatePositionAtDistance gives.
    const ArcLengthCurve& c = Curve();
    const float len = c.Length();
    if (!(len > 0) || !std::isfinite(len)) return 0;
    // Half a metre apart, but bounded: a route of absurd length must not stall a frame.
    const int steps = std::clamp(static_cast<int>(std::min(len / 0.5f, 20000.0f)), 16, 20000);
    if (m_samplesBuild != m_builds || m_samples.size() != size_t(steps) + 1) {
        // Sampled once per curve (routes are asked a few times a second and never move).
        m_samplesBuild = m_builds;
        m_samples.clear();
        for (int i = 0; i <= steps; ++i) {
            const float d = len * static_cast<float>(i) / static_cast<float>(steps);
            const float at = closed ? d - len * std::floor(d / len) : d;
            m_samples.push_back(c.PointAtParam(c.ParamAtDistance(at)));
        }
        m_runMin.clear();
        m_runMax.clear();
        for (size_t first = 0; first < m_samples.size(); first += kSampleRun) {
            Vec3 lo = m_samples[first], hi = lo;
            for (size_t i = first; i < std::min(m_samples.size(), first + kSampleRun); ++i) {
                lo = glm::min(lo, m_samples[i]);
                hi = glm::max(hi, m_samples[i]);
            }
            m_runMin.push_back(lo);
            m_runMax.push_back(hi);
        }
    }
    // The first sample nearest to p. A run whose box is no nearer than the best so far
    // cannot hold a nearer sample (the box's distance is rounded no larger than any of
    // its samples'), so skipping it gives the same answer as the full scan.
    int best = 0;
    float bestD2 = 1e30f;
    for (size_t r = 0; r < m_runMin.size(); ++r) {
        const Vec3 gap = glm::max(glm::max(m_runMin[r] - p, p - m_runMax[r]), Vec3(0));
        if (!(glm::dot(gap, gap) < bestD2)) continue;
        const size_t first = r * kSampleRun, end = std::min(m_samples.size(), first + kSampleRun);
        for (size_t i = first; i < end; ++i) {
            const Vec3 q = m_samples[i];
            const float d2 = glm::dot(q - p, q - p);
            if (d2 < bestD2) {
                bestD2 = d2;
                best = int(i);
            }
        }
    }
    return len * static_cast<float>(best) / static_cast<float>(steps);
}

} // namespace bl
