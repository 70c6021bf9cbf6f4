/*
 * Runs the camera code through whole engine frames and reads the results back. Each test builds
 * virtual cameras, adds a CameraBrain where selection or blending matters, steps the engine, then
 * checks the brain's choice and transform or the camera's own State(). A change to a priority,
 * path position or target shows up only after a further Step, so a step comes before the checks.
 * The last test creates its own Engine and counts heap allocations instead of using the fixture.
 */
#include <gtest/gtest.h>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraSystem.h"
#include "engine/core/Engine.h"
#include "support/AllocationCounter.h"

using namespace bl;

namespace {

constexpr float kDt = 1.0f / 60.0f;

class CameraTest : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so every test starts with its own Engine,
    // which exists before MakeCam creates any object.
    Engine engine;
    VirtualCamera* MakeCam(const char* name, Vec3 pos, int priority) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        auto* c = go->AddComponent<VirtualCamera>();
        c->SetPriority(priority);
        return c;
    }
};

TEST_F(CameraTest, PriorityChangeBlendsOverTheBlendTime) {
    auto* a = MakeCam("A", {0, 0, 0}, 10);
    auto* b = MakeCam("B", {10, 0, 0}, 1);
    auto* brain = GameObject::Create("Main Camera")->AddComponent<CameraBrain>();
    brain->defaultBlend = 1.0f;
    engine.Step(kDt);
    EXPECT_EQ(brain->ActiveCamera(), a);
    EXPECT_NEAR(brain->transform()->Position().x, 0, 1e-4);

    b->SetPriority(20);
    engine.Run(30, kDt); // half the blend: ease-in-out is at its midpoint
    EXPECT_EQ(brain->ActiveCamera(), b);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_NEAR(brain->transform()->Position().x, 5.0f, 0.6f);
    engine.Run(5, kDt);
    float x = brain->transform()->Position().x;
    EXPECT_GT(x, 5.0f);
    EXPECT_LT(x, 10.0f);
    // 30 + 5 + 30 = 65 frames, a little over the one-second blend, so the brain has settled on B.
    engine.Run(30, kDt);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(brain->transform()->Position().x, 10.0f, 1e-3);
}

TEST_F(CameraTest, ZeroBlendCutsAndTiesGoToTheLatestEnabled) {
    auto* a = MakeCam("A", {0, 0, 0}, 10);
    auto* brain = GameObject::Create("Main Camera")->AddComponent<CameraBrain>();
    brain->defaultBlend = 0;
    engine.Step(kDt);
    // Same priority as A but enabled later, so B wins the tie; with a zero blend time the brain is
    // at x = 3 in that same step.
    auto* b = MakeCam("B", {3, 0, 0}, 10);
    engine.Step(kDt);
    EXPECT_EQ(brain->ActiveCamera(), b);
    EXPECT_NEAR(brain->transform()->Position().x, 3.0f, 1e-4);
    b->gameObject()->SetActive(false);
    engine.Step(kDt);
    EXPECT_EQ(brain->ActiveCamera(), a);
}

TEST_F(CameraTest, DollySitsAtStartMiddleAndEndOfItsPath) {
    auto* pathGo = GameObject::Create("Path");
    pathGo->transform()->SetPosition({0, 2, 0});
    auto* path = pathGo->AddComponent<SmoothPath>();
    path->waypoints = {{{0, 0, 0}, 0}, {{10, 0, 0}, 0}, {{20, 0, 0}, 0}};
    // The waypoints were written straight into the field, so the cached distances have to be
    // dropped by hand.
    path->InvalidateDistanceCache();
    auto* cam = MakeCam("Dolly", {0, 0, 0}, 10);
    cam->body = CameraBody::TrackedDolly;
    cam->path = path;
    const struct {
        float pos;
        float x;
    } cases[] = {{0, 0}, {0.5f, 10}, {1, 20}};
    // pathPosition is a fraction of the whole path, not a waypoint index: 0.5 of the 20 m path
    // gives x = 10.
    for (auto c : cases) {
        cam->pathPosition = c.pos;
        engine.Step(kDt);
        EXPECT_NEAR(cam->State().position.x, c.x, 0.05f) << c.pos;
        EXPECT_NEAR(cam->State().position.y, 2.0f, 1e-4) << "waypoints are in path-local space";
    }
    // Re-anchoring a waypoint at run time moves the path.
    path->SetWaypointPosition(2, {30, 0, 0});
    cam->pathPosition = 1;
    engine.Step(kDt);
    EXPECT_NEAR(cam->State().position.x, 30.0f, 0.05f);
}

TEST_F(CameraTest, FollowBodyTrailsItsTarget) {
    auto* target = GameObject::Create("Bus");
    auto* cam = MakeCam("Follow", {0, 0, 0}, 10);
    cam->body = CameraBody::Transposer;
    cam->follow = target->transform();
    cam->followOffset = {0, 3, -8};
    cam->damping = 0.5f;
    engine.Step(kDt);
    EXPECT_NEAR(cam->State().position.z, -8.0f, 1e-3) << "the first frame places the camera at once";
    target->transform()->SetPosition({0, 0, 10});
    engine.Step(kDt);
    // The target at z = 10 with an offset of -8 puts the goal at z = 2; after one damped frame the
    // camera is strictly between -8 and 2.
    float z = cam->State().position.z;
    EXPECT_GT(z, -8.0f);
    EXPECT_LT(z, 2.0f) << "it lags behind the target";
    engine.Run(120, kDt);
    EXPECT_NEAR(cam->State().position.z, 2.0f, 0.01f);
    EXPECT_NEAR(cam->State().position.y, 3.0f, 0.01f);
}

} // namespace

// A dolly path that rides on a moving object (a bus's camera rig) is rebuilt every
// frame; that must not touch the heap.
TEST(CameraAllocationTest, DollyOnAMovingPathAllocatesNothing) {
    Engine engine;
    auto* pathGo = GameObject::Create("Path");
    auto* path = pathGo->AddComponent<SmoothPath>();
    path->waypoints = {{{0, 0, 0}, 0}, {{5, 1, 0}, 0}, {{10, 0, 5}, 0}};
    auto* cam = GameObject::Create("Dolly")->AddComponent<VirtualCamera>();
    cam->body = CameraBody::TrackedDolly;
    cam->path = path;
    cam->pathPosition = 0.5f;
    // Warm up first, so that one-time allocations of the first frames are not counted.
    engine.Run(10, kDt);
    test::AllocationCounter allocs;
    for (int i = 0; i < 120; ++i) {
        pathGo->transform()->SetPosition({i * 0.1f, 0, 0});
        engine.Step(kDt);
    }
    EXPECT_EQ(allocs.Stop(), 0);
    // The path ends at an x offset of 119 * 0.1 = 11.9. A dolly one frame behind would be off by
    // 0.1, ten times the tolerance.
    EXPECT_NEAR(cam->State().position.x, path->EvaluatePosition(0.5f).x, 0.01f)
        << "the dolly moved with its path";
}
