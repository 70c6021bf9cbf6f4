#pragma once
// View frustum as six planes, taken from a view-projection matrix (GL clip space),
// for culling and visibility callbacks. Works for perspective and orthographic.
#include "engine/render/Bounds.h"

namespace bl {

enum class Containment : uint8_t { Outside, Intersects, Inside };

class Frustum {
public:
    Frustum() = default;
    explicit Frustum(const Mat4& viewProjection) { Set(viewProjection); }
    void Set(const Mat4& viewProjection);

    Containment Classify(const Bounds& box) const;
    Containment ClassifySphere(const Vec3& center, float radius) const;
    bool Intersects(const Bounds& box) const { return Classify(box) != Containment::Outside; }
    bool ContainsPoint(const Vec3& p) const;

    // Plane i as (normal, d) with normal pointing inside: dot(n, p) + d >= 0 inside.
    const Vec4& Plane(int i) const { return m_planes[i]; }

private:
    Vec4 m_planes[6];
};

} // namespace bl
