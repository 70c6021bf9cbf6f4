/*
 * Checks that the quads built for a partly filled image cover the same area as the rule that
 * answers whether a point is filled. Both work in a unit square with y pointing up. One test
 * compares hand-picked points with known answers, the other samples a grid and only asks that the
 * two agree. The helpers at the top decide whether a point lies in the built quads.
 */
#include "engine/ui/FillGeometry.h"

#include <cmath>

#include <gtest/gtest.h>

namespace bl {
namespace {

// A point is inside when the three cross products don't have opposite signs, so either winding
// works. The small tolerance makes points on an edge count as inside.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    auto cross = [](Vec2 o, Vec2 u, Vec2 v) { return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x); };
    // A triangle without area has to be rejected first, or points along its line would pass the
    // sign test.
    if (std::abs(cross(a, b, c)) < 1e-9f) return false; // the repeated point of a triangle quad
    const float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    const bool neg = d1 < -1e-6f || d2 < -1e-6f || d3 < -1e-6f;
    const bool pos = d1 > 1e-6f || d2 > 1e-6f || d3 > 1e-6f;
    return !(neg && pos);
}

// Each quad is split along the diagonal from corner 0 to corner 2, so its corners must be stored
// in order around the outline. Only the first Count entries are read.
bool InQuads(const FillQuads& q, Vec2 p) {
    for (int i = 0; i < q.Count; ++i) {
        const auto& s = q.Quads[i];
        if (InTriangle(p, s[0], s[1], s[2]) || InTriangle(p, s[0], s[2], s[3])) return true;
    }
    return false;
}

// The spec lists method, origin, clockwise flag and filled amount from 0 to 1.
struct PointCase {
    const char* name;
    FillSpec spec;
    Vec2 point;
    bool covered;
};

TEST(FillGeometry, CoversTheExpectedPoints) {
    using M = FillMethod;
    // Origin numbers depend on the method: 1 is the right side for both, but left is 0 for a
    // horizontal fill and 3 for a radial one. Hence the separate names.
    const int left = 0, right = 1, bottom = 0, rightO = 1, top = 2, leftO = 3;
    const PointCase cases[] = {
        {"horizontal from left, inside", {M::Horizontal, left, true, 0.3f}, {0.2f, 0.5f}, true},
        {"horizontal from left, beyond", {M::Horizontal, left, true, 0.3f}, {0.4f, 0.5f}, false},
        {"horizontal from right, inside", {M::Horizontal, right, true, 0.3f}, {0.8f, 0.1f}, true},
        {"horizontal from right, beyond", {M::Horizontal, right, true, 0.3f}, {0.6f, 0.1f}, false},
        {"empty fill covers nothing", {M::Horizontal, left, true, 0.f}, {0.0f, 0.5f}, false},
        // Radial from the top, clockwise: a quarter is the upper-right quadrant.
        {"radial top cw quarter: upper right", {M::Radial360, top, true, 0.25f}, {0.7f, 0.8f}, true},
        {"radial top cw quarter: upper left", {M::Radial360, top, true, 0.25f}, {0.3f, 0.8f}, false},
        {"radial top cw quarter: lower right", {M::Radial360, top, true, 0.25f}, {0.8f, 0.3f}, false},
        {"radial top ccw quarter: upper left", {M::Radial360, top, false, 0.25f}, {0.3f, 0.8f}, true},
        {"radial top ccw quarter: upper right", {M::Radial360, top, false, 0.25f}, {0.7f, 0.8f}, false},
        {"radial bottom cw half: left side", {M::Radial360, bottom, true, 0.5f}, {0.2f, 0.5f}, true},
        {"radial bottom cw half: right side", {M::Radial360, bottom, true, 0.5f}, {0.8f, 0.5f}, false},
        {"radial right cw quarter: lower right", {M::Radial360, rightO, true, 0.25f}, {0.8f, 0.2f}, true},
        {"radial left cw quarter: upper left", {M::Radial360, leftO, true, 0.25f}, {0.2f, 0.8f}, true},
        {"radial left cw quarter: lower left", {M::Radial360, leftO, true, 0.25f}, {0.2f, 0.2f}, false},
        {"radial 0.8 from top cw leaves the last 72 degrees",
         {M::Radial360, top, true, 0.8f},
         {0.35f, 0.9f},
         false},
        {"radial 0.8 from top cw covers the lower left", {M::Radial360, top, true, 0.8f}, {0.1f, 0.4f}, true},
        {"radial full", {M::Radial360, top, true, 1.f}, {0.45f, 0.99f}, true},
    };
    // Each point is checked against the rule and the geometry, so a failure shows which is wrong.
    // For example, 0.8 clockwise from the top covers 288 degrees; (0.35, 0.9) lies about 21
    // degrees left of the top, inside the open 72.
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FillGeometry::Covers(c.spec, c.point), c.covered);
        FillQuads q;
        FillGeometry::Build(c.spec, q);
        EXPECT_EQ(InQuads(q, c.point), c.covered);
    }
}

TEST(FillGeometry, DrawnQuadsAgreeWithCoverageEverywhere) {
    // The drawn geometry and the coverage rule must not drift apart anywhere.
    const FillSpec specs[] = {
        {FillMethod::Radial360, 2, true, 0.37f},  {FillMethod::Radial360, 0, false, 0.81f},
        {FillMethod::Radial360, 1, true, 0.5f},   {FillMethod::Radial360, 3, false, 0.12f},
        {FillMethod::Horizontal, 1, true, 0.66f}, {FillMethod::Vertical, 0, true, 0.4f},
    };
    for (const FillSpec& s : specs) {
        FillQuads q;
        FillGeometry::Build(s, q);
        int mismatches = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                // Samples are cell centres, from 0.0125 to 0.9875. None falls on x = 0.5 or y =
                // 0.5, where radial fills begin, so rounding on those edges can't cause a false
                // mismatch.
                const Vec2 p((float(x) + 0.5f) / 40.f, (float(y) + 0.5f) / 40.f);
                if (InQuads(q, p) != FillGeometry::Covers(s, p)) ++mismatches;
            }
        // Mismatches are counted over the 1600 samples and reported once per spec, with the values
        // needed to find it.
        EXPECT_EQ(mismatches, 0) << "method " << int(s.Method) << " origin " << s.Origin << " amount "
                                 << s.Amount;
    }
}

} // namespace
} // namespace bl
