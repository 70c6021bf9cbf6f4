/*
 * Stores finite points sorted by rpm, an order Evaluate's binary search relies on.
 */
#include "engine/vehicle/TorqueCurve.h"

#include <algorithm>
#include <cmath>

namespace bl {

TorqueCurve::TorqueCurve(std::initializer_list<std::pair<float, float>> points) { SetPoints({points}); }

void TorqueCurve::SetPoints(std::vector<std::pair<float, float>> points) {
    // NaN has no place in an ordering and would break the sort.
    std::erase_if(points, [](const auto& p) { return !std::isfinite(p.first) || !std::isfinite(p.second); });
    std::sort(points.begin(), points.end());
    m_points = std::move(points);
}

float TorqueCurve::Evaluate(float rpm) const {
    if (m_points.empty()) return 0;
    // Written as a negation so that a NaN rpm also lands here.
    if (!(rpm > m_points.front().first)) return m_points.front().second;
    if (rpm >= m_points.back().first) return m_points.back().second;
    // hi is the first point strictly above rpm, so the division below is never by zero, even with
    // duplicate rpms. Between (1000, 100) and (2000, 200), 1500 gives t = 0.5 and 150.
    auto hi = std::upper_bound(m_points.begin(), m_points.end(), rpm, [](float r, const auto& p) { return r < p.first; });
    auto lo = hi - 1;
    float t = (rpm - lo->first) / (hi->first - lo->first);
    return lo->second + (hi->second - lo->second) * t;
}

} // namespace bl
