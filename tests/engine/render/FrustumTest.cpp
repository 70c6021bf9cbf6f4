/*
 * Builds a frustum from a projection and view matrix and checks how boxes, spheres and points are
 * sorted into inside, outside and intersecting. Both cameras sit at the origin and look along +Z
 * with +Y up, which puts +X on the left of the view.
 */
#include <gtest/gtest.h>

#include "engine/render/Frustum.h"

using namespace bl;

namespace {

struct Case {
    const char* what;
    Vec3 center;
    Vec3 extents;
    Containment expected;
};

// Camera at the origin looking along +Z (the engine's forward).
Mat4 Perspective() {
    // The view is applied first, then the projection. With 60 degrees and a square view, half the
    // width at depth z is z * tan(30), about 5.77 at z = 10.
    return glm::perspective(glm::radians(60.f), 1.f, 0.5f, 100.f) * glm::lookAt(Vec3(0), Vec3(0, 0, 1), Vec3(0, 1, 0));
}
Mat4 Ortho() {
    return glm::ortho(-10.f, 10.f, -5.f, 5.f, 1.f, 50.f) * glm::lookAt(Vec3(0), Vec3(0, 0, 1), Vec3(0, 1, 0));
}

} // namespace

TEST(Frustum, PerspectiveClassification) {
    const Frustum f(Perspective());
    // The box at x 5.77 is centred on the left plane and so straddles it. The road reaches from z
    // -50 to 150, through both near and far planes.
    const Case cases[] = {
        {"ahead", {0, 0, 10}, {0.5f, 0.5f, 0.5f}, Containment::Inside},
        {"behind", {0, 0, -10}, {1, 1, 1}, Containment::Outside},
        {"beyond far", {0, 0, 120}, {1, 1, 1}, Containment::Outside},
        {"across far", {0, 0, 100}, {1, 1, 1}, Containment::Intersects},
        {"far left", {40, 0, 10}, {1, 1, 1}, Containment::Outside},
        {"on the left edge", {5.77f, 0, 10}, {1, 1, 1}, Containment::Intersects},
        {"above", {0, 30, 10}, {1, 1, 1}, Containment::Outside},
        {"around the camera", {0, 0, 0}, {3, 3, 3}, Containment::Intersects},
        {"big road under", {0, -2, 50}, {100, 0.1f, 100}, Containment::Intersects},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.Classify(Bounds::FromCenterExtents(c.center, c.extents)), c.expected) << c.what;
        const float r = glm::length(c.extents);
        // The sphere passes through the box's corners, so it is larger than the box. Flat slabs
        // are left out: one like the road would give a radius of about 141.
        if (c.expected == Containment::Outside && c.extents.x == c.extents.y) {
            EXPECT_EQ(f.ClassifySphere(c.center, r), Containment::Outside) << c.what << " (sphere)";
        }
    }
    EXPECT_EQ(f.Classify(Bounds{}), Containment::Outside) << "empty bounds are never visible";
}

TEST(Frustum, OrthographicClassification) {
    const Frustum f(Ortho());
    // The sides don't widen with depth: 9.5 + 0.2 stays under 10, while -11 + 0.5 is still past
    // -10.
    const Case cases[] = {
        {"centre", {0, 0, 20}, {1, 1, 1}, Containment::Inside},
        {"far to the side, same depth", {9.5f, 0, 20}, {0.2f, 0.2f, 0.2f}, Containment::Inside},
        {"just outside the right edge", {-11.f, 0, 20}, {0.5f, 0.5f, 0.5f}, Containment::Outside},
        {"straddling top", {0, 5, 20}, {1, 1, 1}, Containment::Intersects},
        {"before near", {0, 0, 0.2f}, {0.3f, 0.3f, 0.3f}, Containment::Outside},
        {"past far", {0, 0, 60}, {1, 1, 1}, Containment::Outside},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.Classify(Bounds::FromCenterExtents(c.center, c.extents)), c.expected) << c.what;
    EXPECT_TRUE(f.ContainsPoint(Vec3(0, 0, 20)));
    EXPECT_FALSE(f.ContainsPoint(Vec3(0, 6, 20)));
}
