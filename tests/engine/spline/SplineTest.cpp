/*
 * Checks a spline read by distance and by normalised position from 0 to 1, and a follower that
 * moves along one in steps of a sixtieth of a second.
 */
#include <gtest/gtest.h>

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
    // The object sits at y = 1, like the points given in world space, so their stored local y must
    // be 0.
    go->transform()->SetPosition({0, 1, 0});
    auto* s = go->AddComponent<Spline>();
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
    // The straight lines between the points still measure 10 + 10 = 20; the bound leaves some room
    // for the computed length.
    EXPECT_GT(s->Length(), 19.0f);
}

TEST_F(SplineTest, FollowerMovesAtItsSpeedAndStopsWhenSwitchedOff) {
    auto* route = GameObject::Create("Route")->AddComponent<Spline>();
    route->SetPoints({{0, 0, 0}, {0, 0, 50}, {0, 0, 100}});
    auto* walker = GameObject::Create("Walker")->AddComponent<PathFollower>();
    walker->spline = route;
    walker->speed = 2;
    walker->startPosition = 10;
    engine.Step(1.0f / 60.0f);
    // With the step above this makes 60 steps, one second: 10 + 2 * 1 = 12.
    engine.Run(59, 1.0f / 60.0f);
    EXPECT_NEAR(walker->transform()->Position().z, 12.0f, 0.1f);
    EXPECT_NEAR(walker->transform()->Forward().z, 1.0f, 1e-3);
    walker->following = false;
    engine.Run(60, 1.0f / 60.0f);
    EXPECT_NEAR(walker->transform()->Position().z, 12.0f, 0.1f);
    // One more second would lead to 99 + 2 = 101, beyond the route's end at 100.
    walker->SetPosition(99);
    walker->following = true;
    walker->loop = false;
    engine.Run(60, 1.0f / 60.0f);
    EXPECT_NEAR(walker->transform()->Position().z, 100.0f, 0.01f) << "stops at the end when not looping";
}

} // namespace
