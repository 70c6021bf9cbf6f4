/*
 * Checks that a spline answers position, tangent and nearest-point queries in world space, and
 * that a follower walks it at the set speed. A moved point or object must show in the next query
 * without a frame in between, while the follower moves only as the engine is stepped. The last two
 * tests hold some results to exact equality, so a change in the order of the arithmetic can fail
 * them even when the path looks the same.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/spline/PathFollower.h"
#include "engine/spline/Spline.h"

using namespace bl;

namespace {

class SplineTest : public ::testing::Test {
protected:
    Engine engine;
};

TEST_F(SplineTest, EvaluatesByDistanceAndNormalisedPosition) {
    auto* go = GameObject::Create("Route");
    go->transform()->SetPosition({0, 1, 0});
    auto* s = go->AddComponent<Spline>();
    // World points are turned into the object's space: with the object at y = 1, world y 1 is
    // stored as 0.
    s->SetPoints({{0, 1, 0}, {0, 1, 10}, {0, 1, 20}}, Space::World);
    EXPECT_NEAR(s->Length(), 20.0f, 0.01f);
    EXPECT_NEAR(s->EvaluatePosition(0.5f).z, 10.0f, 0.01f);
    EXPECT_NEAR(s->EvaluatePositionAtDistance(5).z, 5.0f, 0.05f);
    EXPECT_NEAR(s->EvaluateTangent(0.25f).z, 1.0f, 1e-3);
    EXPECT_NEAR(s->points[1].y, 0.0f, 1e-5) << "stored in the spline's local space";
    // Moving a point keeps the rest and changes the shape.
    int before = s->Version();
    s->SetPointPosition(2, {10, 1, 10});
    EXPECT_NE(s->Version(), before);
    EXPECT_NEAR(s->EvaluatePosition(1).x, 10.0f, 1e-3);
    EXPECT_GT(s->Length(), 19.0f);
}

TEST_F(SplineTest, FollowerMovesAtItsSpeedAndStopsWhenSwitchedOff) {
    auto* route = GameObject::Create("Route")->AddComponent<Spline>();
    route->SetPoints({{0, 0, 0}, {0, 0, 50}, {0, 0, 100}});
    auto* walker = GameObject::Create("Walker")->AddComponent<PathFollower>();
    walker->spline = route;
    walker->speed = 2;
    walker->startPosition = 10;
    // One step and 59 more make 60 frames, or one second: 10 + 2 * 1 = 12. A frame moves 0.033 m,
    // so the tolerance allows for one frame more or less.
    engine.Step(1.0f / 60.0f);
    engine.Run(59, 1.0f / 60.0f);
    EXPECT_NEAR(walker->transform()->Position().z, 12.0f, 0.1f);
    EXPECT_NEAR(walker->transform()->Forward().z, 1.0f, 1e-3);
    walker->following = false;
    engine.Run(60, 1.0f / 60.0f);
    EXPECT_NEAR(walker->transform()->Position().z, 12.0f, 0.1f);
    // A second at speed 2 from 99 would reach 101; on a 100 m route it must stop at 100, where
    // looping would carry on from the start.
    walker->SetPosition(99);
    walker->following = true;
    walker->loop = false;
    engine.Run(60, 1.0f / 60.0f);
    EXPECT_NEAR(walker->transform()->Position().z, 100.0f, 0.01f) << "stops at the end when not looping";
}

// The path's curve is kept while its object does not move and rebuilt when it does;
// the one-look-up evaluation (walkers) and the nearest-point scan give the points the
// single queries give, float for float, on open and closed routes.
TEST_F(SplineTest, CachedCurveFollowsItsObjectAndQueriesAgree) {
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        auto* go = GameObject::Create("Route");
        auto* s = go->AddComponent<Spline>();
        s->closed = closed;
        s->SetPoints({{0, 0, 0}, {8, 0, 12}, {20, 1, 15}, {26, 0, 30}, {10, 0, 40}});
        for (float d = -3.f; d < s->Length() + 5.f; d += 1.7f) {
            Vec3 p, t;
            s->EvaluateAtDistance(d, p, t);
            EXPECT_EQ(p, s->EvaluatePositionAtDistance(d)) << d;
            EXPECT_EQ(t, s->EvaluateTangentAtDistance(d)) << d;
        }
        const Vec3 probe = s->EvaluatePositionAtDistance(s->Length() * 0.6f) + Vec3(0.3f, 0, 0);
        // The probe is 0.3 m off the curve and samples are about half a metre apart: at most 0.3
        // along the path plus half a step, 0.25, stays under 0.6.
        EXPECT_NEAR(s->NearestDistance(probe), s->Length() * 0.6f, 0.6f);
        const Vec3 before = s->EvaluatePositionAtDistance(5);
        go->transform()->SetPosition({100, 0, 0}); // the route moves with its object
        EXPECT_NEAR(s->EvaluatePositionAtDistance(5).x, before.x + 100, 1e-3f);
        go->transform()->SetEulerAngles({0, 90, 0});
        EXPECT_NEAR(glm::length(s->EvaluatePositionAtDistance(5) - Vec3(100, 0, 0)), glm::length(before),
                    1e-3f);
        EXPECT_NE(s->EvaluatePositionAtDistance(5), before + Vec3(100, 0, 0)) << "turned with its object";
        GameObject::Destroy(go);
        engine.Step(1.0f / 60.0f);
    }
}

// The nearest-point search skips runs of samples by their boxes: it must still give
// the first nearest sample of the full half-metre scan, for points near, on and far
// from a long winding route, open or closed.
TEST_F(SplineTest, NearestDistanceIsTheFullScansAnswer) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> jitter(-40.f, 40.f);
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        auto* s = GameObject::Create("Route")->AddComponent<Spline>();
        s->closed = closed;
        std::vector<Vec3> pts;
        // A spiral of 23 * 0.7 = 16.1 radians, about two and a half turns some 36 m apart, so a
        // probe between two turns has far-apart stretches of route competing for nearest.
        for (int i = 0; i < 24; ++i)
            pts.push_back({std::cos(i * 0.7f) * (60.f + i * 4.f), 0, std::sin(i * 0.7f) * (60.f + i * 4.f)});
        s->SetPoints(pts);
        const float len = s->Length();
        // Must sample exactly as NearestDistance does, since the answers are compared for
        // equality: a 100 m route gives 200 steps.
        const int steps = std::clamp(int(std::min(len / 0.5f, 20000.0f)), 16, 20000);
        for (int n = 0; n < 60; ++n) {
            const Vec3 p =
                s->EvaluatePositionAtDistance(len * float(n) / 60.f) +
                (n % 3 == 0 ? Vec3(0) : Vec3(jitter(rng), n % 2 ? 0.f : 5.f, jitter(rng)) * (n % 5 + 1.f));
            float best = 0, bestD2 = 1e30f;
            for (int i = 0; i <= steps; ++i) {
                const float d = len * float(i) / float(steps);
                const Vec3 q = s->EvaluatePositionAtDistance(d);
                const float d2 = glm::dot(q - p, q - p);
                // Strictly less keeps the earliest of equal samples. Probe 0 lies on the start, so
                // on a closed route, where the last sample comes back there, the answer must be 0.
                if (d2 < bestD2) {
                    bestD2 = d2;
                    best = d;
                }
            }
            ASSERT_EQ(s->NearestDistance(p), best) << "probe " << n;
        }
    }
}

} // namespace
