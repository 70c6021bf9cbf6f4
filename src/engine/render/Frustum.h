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
    // Same answer as Classify(box) != Outside, without tracking full containment
    // (culling asks this for every renderer and camera each frame).
    bool Intersects(const Bounds& box) const {
        if (box.IsEmpty()) return false;
        return Intersects(box.Center(), box.Extents());
    }
    // The same for a non-empty box given by its centre and half extents (kept by
    // callers that test the same box every frame).
    bool Intersects(const Vec3& c, const Vec3& e) const {
        for (int i = 0; i < 6; ++i) {
            const Vec4& p = m_planes[i];
            const Vec3& a = m_absNormals[i];
            const float dist = glm::dot(Vec3(p), c) + p.w;
            if (dist < -(a.x * e.x + a.y * e.y + a.z * e.z)) return false;
        }
        return true;
    }
    bool ContainsPoint(const Vec3& p) const;

    // Plane i as (normal, d) with normal pointing inside: dot(n, p) + d >= 0 inside.
    const Vec4& Plane(int i) const { return m_planes[i]; }

private:
    Vec4 m_planes[6];
    Vec3 m_absNormals[6]; // |normal| per plane, for the box's projected radius
};

} // namespace bl
