/*
 * Derives six inward-facing planes from a view-projection matrix and tests boxes, spheres and
 * points by their signed distance to each.
 */
#include "engine/render/Frustum.h"

namespace bl {

void Frustum::Set(const Mat4& m) {
    // Rows of the matrix (GLM is column-major: m[col][row]).
    auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    // Clip space keeps -w <= x <= w, so x + w >= 0 becomes the plane r3 + r0.
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    m_planes[0] = r3 + r0; // left
    m_planes[1] = r3 - r0; // right
    m_planes[2] = r3 + r1; // bottom
    m_planes[3] = r3 - r1; // top
    m_planes[4] = r3 + r2; // near
    m_planes[5] = r3 - r2; // far
    for (int i = 0; i < 6; ++i) {
        Vec4& p = m_planes[i];
        const float len = glm::length(Vec3(p));
        // Scaling all four components keeps the plane in place and makes distances comparable with
        // a radius.
        if (len > 0) p /= len;
        m_absNormals[i] = glm::abs(Vec3(p));
    }
}

Containment Frustum::Classify(const Bounds& box) const {
    if (box.IsEmpty()) return Containment::Outside;
    uint8_t planes = kAllPlanes;
    return Classify(box.Center(), box.Extents(), planes);
}

Containment Frustum::ClassifySphere(const Vec3& center, float radius) const {
    bool inside = true;
    for (const Vec4& p : m_planes) {
        const float dist = glm::dot(Vec3(p), center) + p.w;
        // With radius 2, distance -3 rejects at once, while 1 straddles and later planes may still
        // reject.
        if (dist < -radius) return Containment::Outside;
        if (dist < radius) inside = false;
    }
    return inside ? Containment::Inside : Containment::Intersects;
}

bool Frustum::ContainsPoint(const Vec3& pt) const {
    for (const Vec4& p : m_planes)
        if (glm::dot(Vec3(p), pt) + p.w < 0) return false;
    return true;
}

} // namespace bl
