/*
 * Checks a Frustum built from a view-projection matrix against boxes placed by hand and at random.
 * Classify finds a box inside, outside or intersecting; the form with a plane mask tests the
 * planes in the mask and narrows it to those the box straddles. The last test hands a parent's
 * narrowed mask to a child box and compares the answer with the full test.
 */
#include <gtest/gtest.h>

#include <random>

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
    // Looking along +Z with +Y up puts +X on the left of the view, so the left-hand cases below
    // have positive x and the right-hand one negative x.
    return glm::perspective(glm::radians(60.f), 1.f, 0.5f, 100.f) *
           glm::lookAt(Vec3(0), Vec3(0, 0, 1), Vec3(0, 1, 0));
}
Mat4 Ortho() {
    return glm::ortho(-10.f, 10.f, -5.f, 5.f, 1.f, 50.f) * glm::lookAt(Vec3(0), Vec3(0, 0, 1), Vec3(0, 1, 0));
}

} // namespace

TEST(Frustum, PerspectiveClassification) {
    const Frustum f(Perspective());
    // The half width at depth z is z times tan 30 degrees, or 5.77 at z = 10, so a box centred
    // there is cut by the side plane.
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
        // The sphere encloses the box (radius 1.73 for extents of 1) and could reach in where the
        // box does not; these cases lie far enough out for both to agree.
        const float r = glm::length(c.extents);
        if (c.expected == Containment::Outside && c.extents.x == c.extents.y) {
            EXPECT_EQ(f.ClassifySphere(c.center, r), Containment::Outside) << c.what << " (sphere)";
        }
    }
    EXPECT_EQ(f.Classify(Bounds{}), Containment::Outside) << "empty bounds are never visible";
}

TEST(Frustum, OrthographicClassification) {
    const Frustum f(Ortho());
    // The sides do not widen with depth: 9.5 + 0.2 stays under 10, and -11 + 0.5 is still past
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

// Boxes within a parent box, tested only against the planes the parent straddles, get
// the answer of the full test: random parents and children around both kinds of camera.
TEST(Frustum, ChildBoxesTestOnlyThePlanesTheirParentStraddles) {
    // The fixed seed repeats the same boxes from run to run, so a reported parent number can be
    // found again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-60.f, 60.f), size(0.5f, 30.f), unit(0.f, 1.f);
    int cut = 0, settled = 0;
    for (const Mat4& vp : {Perspective(), Ortho()}) {
        const Frustum f(vp);
        for (int n = 0; n < 2000; ++n) {
            const Vec3 pc(pos(rng), pos(rng) * 0.2f, pos(rng) + 40.f);
            const Vec3 pe(size(rng), size(rng) * 0.3f, size(rng));
            const Bounds parent = Bounds::FromCenterExtents(pc, pe);
            uint8_t planes = Frustum::kAllPlanes;
            const Containment pt = f.Classify(pc, pe, planes);
            ASSERT_EQ(pt, f.Classify(parent));
            // Only a straddling parent leaves planes to test; one wholly inside or outside already
            // settles its children.
            if (pt != Containment::Intersects) continue;
            ++cut;
            // A child box anywhere inside the parent.
            const Vec3 lo = parent.Min + (parent.Max - parent.Min) * Vec3(unit(rng), unit(rng), unit(rng));
            // Measured from lo, so the child cannot turn inside out: along 0 to 10, factors 0.4
            // and 0.5 give 4 to 7.
            const Vec3 hi = lo + (parent.Max - lo) * Vec3(unit(rng), unit(rng), unit(rng));
            const Bounds child{lo, hi};
            // A copy, since Classify changes the mask it is given and the checks below still need
            // the parent's.
            uint8_t childPlanes = planes;
            const Containment ct = f.Classify(child.Center(), child.Extents(), childPlanes);
            EXPECT_EQ(ct, f.Classify(child)) << "parent " << n;
            EXPECT_EQ(f.Intersects(child.Center(), child.Extents(), planes), f.Intersects(child))
                << "parent " << n;
            EXPECT_EQ(childPlanes & ~planes, 0) << "a child straddles no plane its parent is wholly inside";
            settled += ct != Containment::Intersects;
        }
    }
    EXPECT_GT(cut, 200) << "the fixture must cut many parents";
    EXPECT_GT(settled, 50) << "and settle many children by their own box";
}
