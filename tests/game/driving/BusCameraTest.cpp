// The bus camera rig of the shipped bus with the scene's follow rigs: which camera
// is live through gear changes, the cab view and the right-door move, and where
// the path cameras stand.
#include <cmath>

#include "DrivingTestSupport.h"
#include "engine/audio/AudioSystem.h"
#include "engine/camera/CameraSystem.h"
#include "engine/camera/SmoothPath.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/SceneFormat.h"
#include "game/driving/Bus.h"
#include "game/driving/BusCamera.h"
#include "game/driving/SmoothFollow.h"
#include "support/AllocationCounter.h"

using namespace bl;

namespace {

// Fixture that drives the shipped bus's camera rig against the scene's two follow rigs on a flat
// ground. SetUp wires the follow rigs into game, lets the bus settle, then sets the rig up and
// makes the forward camera live, so each test starts idle at path position 0. Tests then call the
// rig's setters, step frames and compare Live() with the expected camera. A failed ASSERT in SetUp
// keeps the test body from running, so the bodies use bus and rig unchecked.
class BusCameraTest : public drivingtest::Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        AddGamePlay();
        AddHud();
        AddSharedInput();
        auto* ground = GameObject::Create("Ground");
        // The box is 2 high and centred at -1, which puts its top at y = 0, just under the bus
        // placed at 1.05.
        ground->transform()->SetPosition({0, -1, 0});
        ground->AddComponent<BoxCollider>()->SetSize({500, 2, 500});

        GameObject* rigs = InstantiateTemplate("Cameras/FollowRigs");
        ASSERT_NE(rigs, nullptr);
        // These four must be set before the rig's Setup and SetForwardCamera below, after which
        // both follow rigs target points on the bus.
        game->ForwardCamera =
            rigs->transform()->Find("ForwardCamera")->gameObject()->GetComponent<SmoothFollow>();
        game->BackwardCamera =
            rigs->transform()->Find("BackwardCamera")->gameObject()->GetComponent<SmoothFollow>();
        game->ForwardCM =
            rigs->transform()->Find("ForwardCamera/ForwardCM")->gameObject()->GetComponent<VirtualCamera>();
        game->BackwardCM =
            rigs->transform()->Find("BackwardCamera/BackwardCM")->gameObject()->GetComponent<VirtualCamera>();
        ASSERT_TRUE(game->ForwardCamera && game->BackwardCamera && game->ForwardCM && game->BackwardCM);

        GameObject* busObject = InstantiateTemplate("cars/Bus_01");
        ASSERT_NE(busObject, nullptr);
        // Away from the origin and turned by 40 degrees, the bus's axes differ from the world's,
        // so later checks measure along its Forward() or in its local space.
        busObject->transform()->SetPositionAndRotation({20, 1.05f, -30}, EulerToQuat({0, 40, 0}));
        bus = busObject->GetComponent<Bus>();
        rig = bus->BusCamera.Get();
        ASSERT_NE(rig, nullptr);
        Seconds(1); // settled on its wheels, as a bus placed by the level load
        rig->Setup();
        rig->SetForwardCamera(true); // what the HUD does at every level start
        Frames(1);
    }
    VirtualCamera* Live() { return engine->System<CameraSystem>().Live(); }
    // Frames until the rig's move ends, in seconds of game time.
    double SecondsUntilIdle() {
        const double start = engine->GetClock().time;
        // The cap of 600 frames is 10 s, so a move that never ends fails the caller's time check
        // instead of hanging. A rig that is already idle gives 0.
        for (int i = 0; i < 600 && rig->CameraState() != BusCamera::State::None; ++i)
            Frames(1);
        return engine->GetClock().time - start;
    }

    Bus* bus = nullptr;
    BusCamera* rig = nullptr;
};

TEST_F(BusCameraTest, LevelStartEndsOnTheForwardCameraAtOnce) {
    EXPECT_EQ(rig->CameraState(), BusCamera::State::None);
    EXPECT_EQ(Live(), game->ForwardCM.Get());
    // Position 0 is the forward end of the path: one frame after SetUp's call no two-second move
    // is under way.
    EXPECT_EQ(rig->Forward2BackwardCM->pathPosition, 0);
    EXPECT_EQ(game->ForwardCamera->target.Get(), rig->CameraTargt.Get());
    EXPECT_EQ(game->BackwardCamera->target.Get(), rig->BackwardCameraTargt.Get());
}

TEST_F(BusCameraTest, ReverseSwapsInTwoSecondsAndBackHalfWayInOne) {
    // The state is polled once a frame, so a measured time can be off by a frame; 1.5 frames of
    // slack covers that and rounding.
    const float frame = 1.0f / 60.0f;
    rig->SetBackwardCamera();
    EXPECT_EQ(rig->CameraState(), BusCamera::State::F2B);
    EXPECT_EQ(Live(), rig->Forward2BackwardCM.Get());
    EXPECT_NEAR(SecondsUntilIdle(), 2.0, 1.5 * frame);
    EXPECT_EQ(rig->Forward2BackwardCM->pathPosition, 1);
    EXPECT_EQ(Live(), game->BackwardCM.Get());

    rig->SetForwardCamera(true);
    EXPECT_NEAR(SecondsUntilIdle(), 2.0, 1.5 * frame);
    EXPECT_EQ(Live(), game->ForwardCM.Get());

    rig->SetBackwardCamera();
    Seconds(1);
    // The full path takes 2 s, so 1 s reaches 0.5. One frame moves the camera by 1/120, about
    // 0.008, which the tolerance just covers.
    EXPECT_NEAR(rig->Forward2BackwardCM->pathPosition, 0.5f, 0.01f);
    rig->SetForwardCamera(true); // turns round where the path camera stands
    // The speed stays half a path per second, so the remaining 0.5 takes 1 s, not the full 2.
    EXPECT_NEAR(SecondsUntilIdle(), 1.0, 1.5 * frame);
    EXPECT_EQ(rig->Forward2BackwardCM->pathPosition, 0);
    EXPECT_EQ(Live(), game->ForwardCM.Get());
}

TEST_F(BusCameraTest, PathEndsFollowTheMainCameras) {
    rig->SetBackwardCamera();
    Frames(1);
    SmoothPath* path = rig->PathForward2Backward.Get();
    const Vec3 forward = game->ForwardCM->transform()->Position();
    const Vec3 backward = game->BackwardCM->transform()->Position();
    EXPECT_LT(glm::distance(path->EvaluatePosition(0), forward), 0.01f);
    EXPECT_LT(glm::distance(path->EvaluatePosition(1), backward), 0.01f);
    // The rigs stand behind and in front of a 12 m bus, above it.
    const Vec3 busPos = bus->transform()->Position();
    const Vec3 ahead = bus->transform()->Forward();
    // The dot product with the heading is a signed distance along the bus: the forward camera
    // stands over 8 m behind the bus's origin, the backward camera over 8 m ahead of it.
    EXPECT_LT(glm::dot(forward - busPos, ahead), -8.f);
    EXPECT_GT(glm::dot(backward - busPos, ahead), 8.f);
    EXPECT_GT(forward.y - busPos.y, 3.f);
}

TEST_F(BusCameraTest, CabViewStaysLiveThroughGearChanges) {
    rig->SetBusView(BusView::Cab);
    Frames(1);
    EXPECT_EQ(Live(), rig->CapCM.Get());
    for (auto& o : rig->CapViewObjects)
        EXPECT_TRUE(o->ActiveSelf());
    for (auto& o : rig->NonCapViewObjects)
        EXPECT_FALSE(o->ActiveSelf());

    rig->SetBackwardCamera();
    // Just longer than the 2 s swap, so the state is back to None when checked.
    Seconds(2.1);
    EXPECT_EQ(rig->CameraState(), BusCamera::State::None);
    EXPECT_EQ(Live(), rig->CapCM.Get());
    // The gear change did run its course under the cab view; a priority of 10 is not enough to
    // take over from the cab camera.
    EXPECT_EQ(game->BackwardCM->Priority(), 10);

    rig->SetBusView(static_cast<BusView>(7)); // not a view: ignored
    Frames(1);
    EXPECT_EQ(Live(), rig->CapCM.Get());

    rig->SetBusView(BusView::Default);
    Frames(1);
    EXPECT_EQ(Live(), game->BackwardCM.Get()) << "whichever camera the gear logic left live";
    for (auto& o : rig->CapViewObjects)
        EXPECT_FALSE(o->ActiveSelf());
    for (auto& o : rig->NonCapViewObjects)
        EXPECT_TRUE(o->ActiveSelf());
}

TEST_F(BusCameraTest, RightDoorMoveEndsAtItsStopAndStaysThere) {
    const float frame = 1.0f / 60.0f;
    rig->SetRightDoorCam();
    EXPECT_EQ(rig->CameraState(), BusCamera::State::RightDoor);
    EXPECT_NEAR(SecondsUntilIdle(), 1.0, 1.5 * frame);
    // Compared exactly: the move must land on the stop, not merely come near it.
    EXPECT_EQ(rig->RightDoorCM->pathPosition, 0.5f);
    EXPECT_EQ(Live(), rig->RightDoorCM.Get());
    Frames(1);
    // At its stop the camera stands beside the bus's right (-X) side, near the
    // front door, looking at it.
    const Vec3 cam = rig->RightDoorCM->State().position;
    const Vec3 local = bus->transform()->InverseTransformPoint(cam);
    EXPECT_LT(local.x, -3.f);
    EXPECT_GT(local.z, 1.f);
    EXPECT_LT(local.z, 9.f);
    // The door as a point in the bus's own axes, with negative x on its right side. The 0.99 below
    // allows the view to miss it by about 8 degrees.
    const Vec3 door = bus->transform()->TransformPoint({-1.3f, 0.9f, 4.3f});
    const Vec3 look = rig->RightDoorCM->State().rotation * kForward;
    EXPECT_GT(glm::dot(look, glm::normalize(door - cam)), 0.99f);
    // Far and high enough for the whole scene, not a close-up of the side.
    EXPECT_GT(glm::length(door - cam), 7.5f);
    EXPECT_GT(local.y, 3.5f);

    struct Case {
        float from;
        int frames; // until None, give or take one for rounding
        int slack;
    };
    // The camera covers 0.5 in 1 s, or about 0.0083 a frame, from wherever it stands and in either
    // direction. At the stop it needs one frame to go idle; from 0.9 the 0.4 back takes 0.8 s, 48
    // frames; from 0.49 the last 0.01 takes two steps.
    for (const Case c : {Case{0.5f, 1, 0}, Case{0.9f, 48, 1}, Case{0.49f, 2, 0}}) {
        rig->RightDoorCM->pathPosition = c.from;
        rig->SetRightDoorCam();
        int n = 0;
        while (rig->CameraState() != BusCamera::State::None && n < 600)
            Frames(1), ++n;
        EXPECT_LE(std::abs(n - c.frames), c.slack) << "from " << c.from << ": " << n << " frames";
        EXPECT_EQ(rig->RightDoorCM->pathPosition, 0.5f);
    }
}

TEST_F(BusCameraTest, DrivingWhileTheCamerasSwapTouchesNoHeap) {
    game->GameState = GameState::Gaming;
    game->SetIsHolding(true);
    wheel->input = 0.3f;
    AudioSystem::Backend(); // made on the first sound of the process (a gear shift)
    Seconds(1);             // warm up: the first gear shift, lamps, the path's scratch lists
    // A swap each way before counting, so that lists filled on first use already have their
    // capacity.
    rig->SetBackwardCamera();
    Seconds(1);
    rig->SetForwardCamera(true);
    Seconds(1);
    // Counts from here to Stop(). Both 2.5 s stretches outlast a 2 s swap, so a complete move each
    // way is measured, the second with the pedal released.
    test::AllocationCounter allocs;
    rig->SetBackwardCamera();
    Seconds(2.5);
    rig->SetForwardCamera(true);
    game->SetIsHolding(false);
    Seconds(2.5);
    EXPECT_EQ(allocs.Stop(), 0);
    EXPECT_EQ(Live(), game->ForwardCM.Get());
}

TEST(SmoothFollowTest, ResetAndFollowDampOnlyHeadingAndHeight) {
    Engine engine;
    auto* targetObject = GameObject::Create("Target");
    targetObject->transform()->SetPositionAndRotation({5, 2, 7}, EulerToQuat({0, 90, 0}));
    auto* follow = GameObject::Create("Rig")->AddComponent<SmoothFollow>();
    follow->distance = 10;
    follow->height = 4;
    follow->target = targetObject->transform();
    follow->ResetCamera();
    Transform* rig = follow->transform();
    // Heading 90 faces +X, so 10 behind x = 5 is -5, and the height is 2 + 4 = 6.
    EXPECT_LT(glm::distance(rig->Position(), Vec3(-5, 6, 7)), 1e-4f) << "10 m behind a target heading +X";
    EXPECT_GT(glm::dot(rig->Forward(), glm::normalize(Vec3(10, -4, 0))), 0.9999f);

    // The target turns and climbs: heading and height lag, the distance on the
    // ground does not.
    struct Case {
        float heading;
        float sign; // of the rig's first heading step: the shorter way round
    };
    // The rig starts at heading 90. A target at 120 is 30 away, giving a step of 9; 60 gives -9;
    // 280 is 190 one way but 170 the other, so the step is -51.
    for (const Case c : {Case{120, 1}, Case{60, -1}, Case{280, -1}}) {
        follow->ResetCamera();
        targetObject->transform()->SetPositionAndRotation({5, 3, 7}, EulerToQuat({0, c.heading, 0}));
        const float before = rig->EulerAngles().y;
        engine.Run(1, 0.1f);
        const float step = DeltaAngle(before, rig->EulerAngles().y);
        EXPECT_GT(step * c.sign, 0) << c.heading;
        // In a step of 0.1 s the heading closes 0.3 of its gap and the height 0.2: the wanted
        // height is 3 + 4 = 7, so the rig rises from 6 to 6.2.
        EXPECT_NEAR(std::fabs(step), std::fabs(DeltaAngle(before, c.heading)) * 0.3f, 0.05f) << c.heading;
        EXPECT_NEAR(rig->Position().y, 6 + (7 - 6) * 0.2f, 1e-3f) << "height damped by 2/s";
        Vec3 flat = rig->Position() - Vec3(5, 3, 7);
        flat.y = 0;
        EXPECT_NEAR(glm::length(flat), 10, 1e-3f);
        // Puts the target back so the next case's ResetCamera starts from heading 90 and height 6
        // again.
        targetObject->transform()->SetPositionAndRotation({5, 2, 7}, EulerToQuat({0, 90, 0}));
    }
}

class SmoothFollowStage : public drivingtest::Stage {};

TEST_F(SmoothFollowStage, StandsStillWithoutTargetOrWhileThePlayerIsDead) {
    auto* target = GameObject::Create("Target");
    auto* follow = GameObject::Create("Rig")->AddComponent<SmoothFollow>();
    Transform* rig = follow->transform();
    const Vec3 start{1, 2, 3};
    rig->SetPosition(start);
    Frames(3);
    EXPECT_EQ(rig->Position(), start) << "no target";

    AddGamePlay();
    // DontFollowOnDead is left at its default here, so this check also relies on that default
    // being on.
    game->IsPlayerDead = true;
    follow->target = target->transform();
    Frames(3);
    EXPECT_EQ(rig->Position(), start) << "the player is dead";
    struct Case {
        bool dontFollowOnDead, dead;
    };
    // Only both flags together hold the rig still; with either one off it follows.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        // The previous case moved the rig; without this the check for movement would pass even if
        // it stood still.
        rig->SetPosition(start);
        follow->DontFollowOnDead = c.dontFollowOnDead;
        game->IsPlayerDead = c.dead;
        Frames(1);
        EXPECT_NE(rig->Position(), start)
            << "follows: DontFollowOnDead " << c.dontFollowOnDead << " dead " << c.dead;
    }
}

} // namespace
