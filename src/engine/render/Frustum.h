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
    bool Intersects(const Vec3& c, const Vec3& e) const { return Intersects(c, e, kAllPlanes); }
    bool ContainsPoint(const Vec3& p) const;

    // Hierarchical culling: a box inside a larger one that lies wholly on the inner side
    // of some planes need not test those again. `planes` holds the planes to test (bit i
    // = plane i, kAllPlanes at the top) and comes back with those the box straddles, for
    // the boxes within it; Inside when none is left.
    static constexpr uint8_t kAllPlanes = 0x3F;
    Containment Classify(const Vec3& c, const Vec3& e, uint8_t& planes) const {
        uint8_t straddled = 0;
        for (int i = 0; i < 6; ++i) {
            if (!(planes & (1u << i))) continue;
            const Vec4& p = m_planes[i];
            const Vec3& a = m_absNormals[i];
            const float dist = glm::dot(Vec3(p), c) + p.w;
            const float r = a.x * e.x + a.y * e.y + a.z * e.z;
            if (dist < -r) return Containment::Outside;
            if (dist < r) straddled |= uint8_t(1u << i);
        }
        planes = straddled;
        return straddled ? Containment::Intersects : Containment::Inside;
    }
    // Intersects(c, e) against the planes in `planes` only.
    bool Intersects(const Vec3& c, const Vec3& e, uint8_t planes) const {
        for (int i = 0; i < 6; ++i) {
            if (!(planes & (1u << i))) continue;
            const Vec4& p = m_planes[i];
            const Vec3& a = m_absNormals[i];
            const float dist = glm::dot(Vec3(p), c) + p.w;
            if (dist < -(a.x * e.x + a.y * e.y + a.z * e.z)) return false;
        }
        return true;
    }

    // Plane i as (normal, d) with normal pointing inside: dot(n, p) + d >= 0 inside.
    const Vec4& Plane(int i) const { return m_planes[i]; }

private:
    Vec4 m_planes[6];
    Vec3 m_absNormals[6]; // |normal| per plane, for the box's projected radius
};

} // namespace bl
