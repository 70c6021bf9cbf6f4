#include <gtest/gtest.h>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraSystem.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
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

// A cut shows the live camera at once, also in the middle of a blend and for a
// change of live camera made in the same frame; later changes blend again.
TEST_F(CameraTest, ACutSkipsTheBlendOnce) {
    MakeCam("A", {0, 0, 0}, 10);
    auto* b = MakeCam("B", {10, 0, 0}, 1);
    auto* c = MakeCam("C", {-10, 0, 0}, 1);
    auto* brain = GameObject::Create("Main Camera")->AddComponent<CameraBrain>();
    brain->defaultBlend = 1.0f;
    engine.Step(kDt);
    b->SetPriority(20);
    engine.Run(10, kDt);
    ASSERT_TRUE(brain->IsBlending());
    brain->Cut();
    engine.Step(kDt);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(brain->transform()->Position().x, 10, 1e-4);

    brain->Cut();
    c->SetPriority(30); // changed with the cut pending: no blend either
    engine.Step(kDt);
    EXPECT_EQ(brain->ActiveCamera(), c);
    EXPECT_NEAR(brain->transform()->Position().x, -10, 1e-4);

    b->SetPriority(40); // the cut was used up
    engine.Step(kDt);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_LT(brain->transform()->Position().x, 0);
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

// A wall between the target and where the camera should stand pulls the camera in
// to just short of the wall, in the same frame; a moving body in the way does not;
// with the wall gone the camera eases back out at the return speed.
TEST_F(CameraTest, KeepOutPullsTheCameraInFrontOfAWallAndEasesBackOut) {
    auto* target = GameObject::Create("Bus")->transform();
    MakeCam("Behind", {0, 1, -10}, 10);
    auto* brain = GameObject::Create("Main Camera")->AddComponent<CameraBrain>();
    brain->defaultBlend = 0;
    brain->keepOutTarget = target;
    brain->keepOutLift = 1; // the sweep runs from (0, 1, 0) straight back to the camera
    auto* car = GameObject::Create("Car");
    car->transform()->SetPosition({0, 1, -3});
    car->AddComponent<BoxCollider>()->SetSize({2, 2, 1});
    car->AddComponent<Rigidbody>()->SetIsKinematic(true);
    engine.Step(kDt);
    EXPECT_NEAR(brain->transform()->Position().z, -10, 1e-3) << "a passing car does not push the camera";
    EXPECT_EQ(brain->KeptOutBy(), 0.f);

    auto* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 1, -5});
    wall->AddComponent<BoxCollider>()->SetSize({6, 6, 0.5f}); // near face at z = -4.75
    engine.Step(kDt);
    const float inFront = -(4.75f - brain->keepOutRadius);
    EXPECT_NEAR(brain->transform()->Position().z, inFront, 0.05f) << "never behind the wall";
    EXPECT_NEAR(brain->transform()->Position().y, 1, 1e-3);
    EXPECT_NEAR(brain->KeptOutBy(), 10 + inFront, 0.05f);

    GameObject::Destroy(wall);
    engine.Run(30, kDt); // half a second back out
    EXPECT_NEAR(brain->transform()->Position().z, inFront - 0.5f * brain->keepOutReturnSpeed, 0.2f);
    engine.Run(60, kDt);
    EXPECT_NEAR(brain->transform()->Position().z, -10, 1e-3);
    EXPECT_EQ(brain->KeptOutBy(), 0.f);

    // Without a target the brain places the camera wherever the live camera says.
    auto* again = GameObject::Create("Wall");
    again->transform()->SetPosition({0, 1, -5});
    again->AddComponent<BoxCollider>()->SetSize({6, 6, 0.5f});
    brain->keepOutTarget = nullptr;
    engine.Step(kDt);
    EXPECT_NEAR(brain->transform()->Position().z, -10, 1e-3);
}

// A target that dropped below the land it left, the live camera still above that land:
// the sweep up through the land's edge pulls the camera down after the target, unless
// a floor at the land's height lifts the sweep's start above it.
TEST_F(CameraTest, KeepOutFloorLiftsTheSweepAboveTheGroundTheTargetLeft) {
    auto* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, -20});
    ground->AddComponent<BoxCollider>()->SetSize({40, 1, 40}); // land up to z = 0, top at y = 0
    auto* target = GameObject::Create("Bus")->transform();
    target->SetPosition({0, -6, 4}); // over the edge and falling
    MakeCam("Behind", {0, 5, -14}, 10);
    auto* brain = GameObject::Create("Main Camera")->AddComponent<CameraBrain>();
    brain->defaultBlend = 0;
    brain->keepOutTarget = target;
    brain->keepOutFloor = 0; // the ground the bus left
    engine.Step(kDt);
    EXPECT_EQ(brain->KeptOutBy(), 0.f);
    EXPECT_NEAR(brain->transform()->Position().y, 5, 1e-3);
    EXPECT_NEAR(brain->transform()->Position().z, -14, 1e-3);

    brain->keepOutFloor = -INFINITY;
    engine.Step(kDt);
    EXPECT_GT(brain->KeptOutBy(), 5.f) << "pulled towards the bus, through the land";
    EXPECT_LT(brain->transform()->Position().y, 0.5f);

    // Above the floor the floor changes nothing: a wall behind is still kept out of.
    brain->keepOutFloor = 0;
    target->SetPosition({0, 1, 4});
    auto* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 3, -6});
    wall->AddComponent<BoxCollider>()->SetSize({8, 6, 0.5f});
    engine.Step(kDt);
    EXPECT_GT(brain->KeptOutBy(), 5.f);
    EXPECT_GT(brain->transform()->Position().z, -5.75f);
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

// An idle dolly camera is brought up to date only when it goes live: in that frame
// the view is where its path has moved to, not where it stood when last updated.
TEST_F(CameraTest, AnIdleDollyGoingLiveShowsItsPathWhereItIsNow) {
    MakeCam("A", {0, 0, 0}, 10);
    auto* pathGo = GameObject::Create("Path");
    auto* path = pathGo->AddComponent<SmoothPath>();
    path->waypoints = {{{0, 0, 0}, 0}, {{5, 1, 0}, 0}, {{10, 0, 5}, 0}};
    auto* dolly = MakeCam("Dolly", {0, 0, 0}, 1);
    dolly->body = CameraBody::TrackedDolly;
    dolly->path = path;
    dolly->pathPosition = 0.25f;
    auto* brain = GameObject::Create("Main Camera")->AddComponent<CameraBrain>();
    brain->defaultBlend = 0;
    engine.Run(3, kDt);
    for (int i = 1; i <= 30; ++i) {
        pathGo->transform()->SetPosition({i * 0.5f, 0, -i * 0.25f});
        engine.Step(kDt);
    }
    EXPECT_NEAR(brain->transform()->Position().x, 0, 1e-4) << "A is live";
    pathGo->transform()->SetPosition({20, 3, -10});
    dolly->pathPosition = 0.75f;
    dolly->SetPriority(20);
    engine.Step(kDt);
    ASSERT_EQ(brain->ActiveCamera(), dolly);
    const Vec3 now = path->EvaluatePosition(0.75f);
    EXPECT_EQ(dolly->State().position, now);
    EXPECT_EQ(brain->transform()->Position(), now);
    EXPECT_NEAR(glm::length(dolly->transform()->Position() - now), 0, 1e-4f);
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
