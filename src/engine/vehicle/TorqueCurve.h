#pragma once
// Engine torque over engine speed: points (rpm, N·m) joined by straight lines and
// held flat beyond the ends.
#include <initializer_list>
#include <utility>
#include <vector>

namespace bl {

class TorqueCurve {
public:
    TorqueCurve() = default;
    // Points in any order; non-finite ones are dropped.
    TorqueCurve(std::initializer_list<std::pair<float, float>> points);
    void SetPoints(std::vector<std::pair<float, float>> points);
    float Evaluate(float rpm) const; // N·m; 0 for an empty curve
    const std::vector<std::pair<float, float>>& Points() const { return m_points; }

private:
    std::vector<std::pair<float, float>> m_points; // sorted by rpm
};

} // namespace bl
