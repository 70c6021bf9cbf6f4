#pragma once
// Axis-aligned box in some space (mesh-local or world), metres.
#include <algorithm>
#include <cfloat>

#include "engine/core/Math.h"

namespace bl {

struct Bounds {
    Vec3 Min{FLT_MAX};
    Vec3 Max{-FLT_MAX};

    bool operator==(const Bounds& o) const { return Min == o.Min && Max == o.Max; }

    static Bounds FromCenterExtents(const Vec3& center, const Vec3& extents) { return {center - extents, center + extents}; }
    bool IsEmpty() const { return Min.x > Max.x || Min.y > Max.y || Min.z > Max.z; }
    Vec3 Center() const { return (Min + Max) * 0.5f; }
    Vec3 Extents() const { return (Max - Min) * 0.5f; }
    Vec3 Size() const { return Max - Min; }
    void Encapsulate(const Vec3& p) {
        Min = glm::min(Min, p);
        Max = glm::max(Max, p);
    }
    void Encapsulate(const Bounds& b) {
        if (b.IsEmpty()) return;
        Min = glm::min(Min, b.Min);
        Max = glm::max(Max, b.Max);
    }
    bool Contains(const Vec3& p) const {
        return p.x >= Min.x && p.y >= Min.y && p.z >= Min.z && p.x <= Max.x && p.y <= Max.y && p.z <= Max.z;
    }
    // The world box of this local box under `m` (box of the 8 transformed corners,
    // done with the absolute-matrix trick: exact for rotations, cheap).
    Bounds Transformed(const Mat4& m) const {
        if (IsEmpty()) return *this;
        const Vec3 c = Vec3(m * Vec4(Center(), 1.f));
        const Vec3 e = Extents();
        Vec3 r;
        for (int i = 0; i < 3; ++i)
            r[i] = std::abs(m[0][i]) * e.x + std::abs(m[1][i]) * e.y + std::abs(m[2][i]) * e.z;
        return {c - r, c + r};
    }
};

} // namespace bl
