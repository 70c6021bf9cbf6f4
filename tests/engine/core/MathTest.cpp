/*
 * Checks DeltaAngle and LerpAngle, in degrees, and the saturating int operations against tables of
 * worked cases. Angles are compared within a small tolerance, integers exactly.
 */
#include <climits>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Math.h"

using namespace bl;

namespace {

// fmod keeps the sign of its first argument, so -10 stays -10 and needs 360 added to become 350.
float Wrap360(float deg) {
    float w = std::fmod(deg, 360.0f);
    return w < 0 ? w + 360.0f : w;
}

TEST(MathTest, DeltaAngleIsTheShortestSignedTurn) {
    struct Case {
        float from, to, expected;
    };
    // Results lie above -180 and up to 180 inclusive, so a half turn is positive in either
    // direction: both 0 to 180 and 180 to 0 give 180. One degree more, 0 to 181, flips to -179.
    const Case cases[] = {
        {0, 90, 90},    {90, 0, -90},   {350, 10, 20},    {10, 350, -20}, {0, 180, 180},
        {180, 0, 180},  {0, -180, 180}, {0, 540, 180},    {-720, 30, 30}, {45, 45, 0},
        {0, 181, -179}, {181, 0, 179},  {-170, 170, -20}, {1080, 1, 1},   {0, 359.5f, -0.5f},
    };
    for (const auto& c : cases) {
        float d = DeltaAngle(c.from, c.to);
        EXPECT_NEAR(d, c.expected, 1e-3f) << c.from << " -> " << c.to;
        EXPECT_GT(d, -180.0f) << c.from << " -> " << c.to;
        EXPECT_LE(d, 180.0f) << c.from << " -> " << c.to;
    }
}

TEST(MathTest, LerpAngleGoesTheShortWayAndClampsT) {
    struct Case {
        float a, b, t, expectedMod360;
    };
    // From 350 to 10 the short way is +20, so t = 0.25 gives 355. Values of t outside 0 to 1 stop
    // at the ends: 2 gives 10 and -1 gives 350.
    const Case cases[] = {
        {350, 10, 0.5f, 0},     {10, 350, 0.5f, 0},     {350, 10, 0.25f, 355}, {0, 90, 0.5f, 45},
        {170, -170, 0.5f, 180}, {-170, 170, 0.5f, 180}, {350, 10, 2.0f, 10},   {350, 10, -1.0f, 350},
        {0, 270, 0.5f, 315},    {720, 30, 1.0f, 30},
    };
    for (const auto& c : cases) {
        float v = Wrap360(LerpAngle(c.a, c.b, c.t));
        // 0 and 360 are the same heading.
        float err = std::min(std::abs(v - c.expectedMod360), 360.0f - std::abs(v - c.expectedMod360));
        EXPECT_NEAR(err, 0.0f, 1e-3f) << "LerpAngle(" << c.a << ", " << c.b << ", " << c.t << ") = " << v;
    }
    // Damping a heading never swings through the long side.
    float heading = 350;
    // Each step leaves 0.7 of the gap, so after 40 steps the initial 20 degrees have shrunk to
    // roughly 0.00001, well within the 0.01 allowed below.
    for (int i = 0; i < 40; ++i) {
        float next = LerpAngle(heading, 10, 0.3f);
        EXPECT_LE(std::abs(DeltaAngle(next, 10)), std::abs(DeltaAngle(heading, 10)) + 1e-4f);
        heading = next;
    }
    EXPECT_NEAR(std::abs(DeltaAngle(heading, 10)), 0.0f, 0.01f);
}

} // namespace

TEST(MathTest, SaturatingArithmeticStopsAtTheIntLimits) {
    constexpr int kMax = INT_MAX, kMin = INT_MIN;
    struct Case {
        int a, b, sum, difference, product;
    };
    // The int range has one more negative value than positive ones, so kMin * -1 and 0 - kMin both
    // exceed kMax by one and must stop at kMax.
    const Case cases[] = {
        {2, 3, 5, -1, 6},
        {-4, 3, -1, -7, -12},
        {kMax - 47, 300, kMax, kMax - 347, kMax},
        {kMax, 1, kMax, kMax - 1, kMax},
        {kMax, kMax, kMax, 0, kMax},
        {kMin, -1, kMin, kMin + 1, kMax},
        {kMin, 1, kMin + 1, kMin, kMin},
        {-2, kMax, kMax - 2, kMin, kMin},
        {3, kMin, kMin + 3, kMax, kMin},
        {0, kMin, kMin, kMax, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bl::SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(bl::SaturatingSub(c.a, c.b), c.difference) << c.a << " - " << c.b;
        EXPECT_EQ(bl::SaturatingMul(c.a, c.b), c.product) << c.a << " * " << c.b;
    }
}
