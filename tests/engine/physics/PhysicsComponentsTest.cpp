/*
 * Runs the physics components through whole engine frames and checks what reaches the game side:
 * callbacks, transforms written back from bodies, and query results. Most tests build a few
 * objects above a shared ground, advance a fixed number of frames of 1/60 s and then read
 * positions or the log of an Events behaviour. Some read a query straight after a change, with no
 * frame between, because that change must reach the physics world at once. Others run a frame
 * first, because the destruction or transform change they test is carried out there. The registry
 * test uses no fixture and checks field names and the copying of a configured object.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/ComponentRegistry.h"

namespace bl {
namespace {

// Records the callbacks that reach its object. The three vectors grow together in Note, so one
// index in all of them means the same call. Stays are only counted, which keeps the log short
// enough to compare whole, as in {"enter", "exit"}. The collider pointers are kept raw and are
// meant for comparison, since a collider may be destroyed after the call.
struct Events : Behaviour {
    std::vector<std::string> log;
    std::vector<Collider*> others;
    std::vector<float> heightsAtCall;
    void OnTriggerEnter(Collider& o) override { Note("enter", o); }
    void OnTriggerStay(Collider& o) override { ++stays; }
    void OnTriggerExit(Collider& o) override { Note("exit", o); }
    // Contact count and other object are overwritten by each collision, so they describe the
    // latest one only.
    void OnCollisionEnter(const Collision& c) override {
        Note("collision", *c.Other);
        contacts = c.ContactCount();
        otherObject = c.OtherObject;
    }
    void Note(const char* what, Collider& o) {
        log.push_back(what);
        others.push_back(&o);
        // The height is read during the call, not after the frame, so a test can tell whether the
        // transform already held the new pose.
        heightsAtCall.push_back(transform()->Position().y);
    }
    int Count(const std::string& w) const { return static_cast<int>(std::count(log.begin(), log.end(), w)); }
    int stays = 0;
    int contacts = 0;
    GameObject* otherObject = nullptr;
};

// Every test starts with a ground 1 m thick centred at y = -0.5, so its top lies at y = 0 and a
// unit box rests on it with its centre at 0.5. It reaches 20 m from the origin along x and z.
class PhysicsComponentsTest : public ::testing::Test {
protected:
    Engine engine;
    GameObject* ground = nullptr;
    void SetUp() override {
        ground = GameObject::Create("Ground");
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    }
    // 60 frames make one second of game time.
    void Frames(int n) { engine.Run(n, 1.0f / 60.0f); }
};

// The collider sits on Body, the rigidbody on its parent Car, and Root is above both. The call
// must climb from the collider's object to the rigidbody's object and no further.
TEST_F(PhysicsComponentsTest, CollisionReachesColliderObjectAndParentsUpToTheRigidbodyOnBothSides) {
    auto* root = GameObject::Create("Root");
    auto* onRoot = root->AddComponent<Events>();
    auto* car = GameObject::Create("Car", root->transform());
    car->transform()->SetPosition({0, 3, 0});
    auto* onCar = car->AddComponent<Events>();
    car->AddComponent<Rigidbody>();
    auto* body = GameObject::Create("Body", car->transform());
    auto* onBody = body->AddComponent<Events>();
    auto* box = body->AddComponent<BoxCollider>();
    auto* onGround = ground->AddComponent<Events>();

    Frames(120);
    EXPECT_NEAR(car->transform()->Position().y, 0.5f, 0.05f) << "the Transform follows the body";
    EXPECT_EQ(onBody->Count("collision"), 1);
    EXPECT_EQ(onCar->Count("collision"), 1);
    EXPECT_EQ(onRoot->Count("collision"), 0) << "stops at the rigidbody's object";
    ASSERT_EQ(onGround->Count("collision"), 1);
    // The other side is given the collider that touched and the object that collider sits on,
    // Body, rather than the Car that owns the rigidbody.
    EXPECT_EQ(onGround->others[0], box);
    EXPECT_EQ(onGround->otherObject, body);
    EXPECT_GT(onGround->contacts, 0);
    EXPECT_EQ(onCar->others[0], ground->GetComponent<BoxCollider>());
    // The box rests at 0.5 after falling from 3. A callback made before the write-back would still
    // see the higher pose of the tick before.
    EXPECT_LT(onCar->heightsAtCall[0], 0.6f) << "poses are written back before the callbacks";
}

// Only the gate is marked as a trigger, yet both objects must hear of the meeting.
TEST_F(PhysicsComponentsTest, TriggerEnterAndExitOnceOnBothSides) {
    auto* gate = GameObject::Create("Gate");
    gate->transform()->SetPosition({0, 1, 10});
    auto* gateBox = gate->AddComponent<BoxCollider>();
    gateBox->SetSize({6, 2, 1});
    gateBox->SetIsTrigger(true);
    auto* onGate = gate->AddComponent<Events>();

    auto* ball = GameObject::Create("Ball");
    ball->transform()->SetPosition({0, 1, 0});
    auto* rb = ball->AddComponent<Rigidbody>();
    // Without gravity the ball keeps its height of 1 and passes through the middle of the gate.
    rb->SetUseGravity(false);
    auto* sphere = ball->AddComponent<SphereCollider>();
    auto* onBall = ball->AddComponent<Events>();
    rb->SetVelocity({0, 0, 5});

    // 240 frames at 5 m/s carry the ball 20 m, from z = 0 well past the gate at 10.
    Frames(240);
    EXPECT_GT(ball->transform()->Position().z, 15.0f);
    EXPECT_EQ(onGate->log, (std::vector<std::string>{"enter", "exit"}));
    EXPECT_EQ(onBall->log, (std::vector<std::string>{"enter", "exit"}));
    EXPECT_EQ(onGate->others[0], sphere);
    EXPECT_EQ(onBall->others[0], gateBox);
    // The gate is 1 m deep, which takes the ball at least 0.2 s or 12 ticks to cross, so more than
    // 5 stays are certain to be due.
    EXPECT_GT(onGate->stays, 5);
}

TEST_F(PhysicsComponentsTest, FallZoneCatchesABodyRollingOffTheEdge) {
    auto* zone = GameObject::Create("FallZone");
    // The zone is 2 m thick. A body falling at less than 120 m/s moves less than that in a tick,
    // so it cannot pass from one side to the other between two ticks.
    zone->transform()->SetPosition({0, -15, 0});
    auto* zoneBox = zone->AddComponent<BoxCollider>();
    zoneBox->SetSize({500, 2, 500});
    zoneBox->SetIsTrigger(true);
    auto* onZone = zone->AddComponent<Events>();
    auto* crate = GameObject::Create("Crate");
    // The ground ends at x = 20, so the crate has 2 m to slide before it goes over the edge.
    crate->transform()->SetPosition({18, 0.5f, 0});
    auto* rb = crate->AddComponent<Rigidbody>();
    crate->AddComponent<BoxCollider>();
    Frames(2);
    rb->SetVelocity({8, 0, 0});
    Frames(240);
    // Only entries are counted, because a trigger does not hold the crate and an exit may follow
    // as it falls on.
    EXPECT_EQ(onZone->Count("enter"), 1);
}

TEST_F(PhysicsComponentsTest, MovingTheTransformTeleportsADynamicBodyAndDrivesAKinematicOne) {
    auto* crate = GameObject::Create("Crate");
    crate->transform()->SetPosition({0, 0.5f, 0});
    auto* rb = crate->AddComponent<Rigidbody>();
    crate->AddComponent<BoxCollider>();
    // The body first runs for a while, so its pose has been written to the transform many times
    // before code moves it. The new position must be taken as a teleport and not be overwritten by
    // the next write-back.
    Frames(30);
    crate->transform()->SetPosition({5, 0.5f, 5});
    Frames(1);
    EXPECT_NEAR(rb->Position().x, 5.0f, 1e-3f);
    EXPECT_NEAR(crate->transform()->Position().z, 5.0f, 1e-3f);

    auto* door = GameObject::Create("Door");
    door->transform()->SetPosition({-5, 1, 0});
    auto* krb = door->AddComponent<Rigidbody>();
    // A kinematic body is moved by its transform, so one frame has to bring it the whole way from
    // y = 1 to y = 4.
    krb->SetIsKinematic(true);
    door->AddComponent<BoxCollider>();
    Frames(1);
    door->transform()->SetPosition({-5, 4, 0});
    Frames(1);
    EXPECT_NEAR(krb->Position().y, 4.0f, 1e-4f);
    EXPECT_NEAR(door->transform()->Position().y, 4.0f, 1e-4f) << "kinematic bodies do not fall";
}

TEST_F(PhysicsComponentsTest, ColliderAddedBeforeItsRigidbodyMovesWithIt) {
    auto* crate = GameObject::Create("Crate");
    crate->transform()->SetPosition({0, 3, 0});
    auto* box = crate->AddComponent<BoxCollider>(); // static for a moment
    auto* rb = crate->AddComponent<Rigidbody>();
    // No frame has run yet: adding the rigidbody must take over a collider that is already there.
    EXPECT_EQ(box->AttachedRigidbody(), rb);
    Frames(120);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.HitCollider, box);
    EXPECT_EQ(hit.HitRigidbody, rb);
    EXPECT_EQ(hit.HitTransform, crate->transform());
    // The crate rests with its centre at 0.5, so the ray from above meets its top at 1.
    EXPECT_NEAR(hit.Point.y, 1.0f, 0.05f);

    rb->SetEnabled(false); // the collider stays, now static where the crate is
    EXPECT_EQ(box->AttachedRigidbody(), nullptr);
    // Cast without a frame in between, so the collider must already be back in the world as a
    // static one.
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.HitCollider, box);
}

// Steady ticks skip the static colliders while none of the transforms they watch
// moved; each way a static can move must still reach the physics world.
TEST_F(PhysicsComponentsTest, StaticCollidersFollowEveryMoveOfTheirTransformOrAParent) {
    auto* stand = GameObject::Create("Stand");
    auto* shelf = GameObject::Create("Shelf", stand->transform());
    shelf->transform()->SetLocalPosition({0, 5, 0});
    auto* box = shelf->AddComponent<BoxCollider>();
    // One way of moving the shelf, with the world position it must have afterwards.
    struct Move {
        const char* what;
        std::function<void()> move;
        Vec3 at; // where the shelf now is
    };
    // The moves build on one another, so their order matters. The stand at x = 8 puts the shelf at
    // (8, 5, 0), and a local z of 6 makes that (8, 5, 6). The local position (-3, 5, 0) then gives
    // x = 8 - 3 = 5. Leaving the parent without keeping the world pose turns the local position
    // into the world position, (-3, 5, 0).
    const std::vector<Move> moves = {
        {"a parent moves",
         [&] {
             stand->transform()->SetPosition({8, 0, 0});
         },
         {8, 5, 0}},
        {"the shelf itself moves",
         [&] {
             shelf->transform()->SetLocalPosition({0, 5, 6});
         },
         {8, 5, 6}},
        {"switched off, moved, on again",
         [&] {
             // The shelf moves while it is off, so nothing may depend on having watched the move
             // itself: the new place must be picked up when it is switched on.
             shelf->SetActive(false);
             Frames(2);
             shelf->transform()->SetLocalPosition({-3, 5, 0});
             shelf->SetActive(true);
         },
         {5, 5, 0}},
        {"moved under another parent", [&] { shelf->transform()->SetParent(nullptr, false); }, {-3, 5, 0}},
    };
    Frames(30); // steady ticks first
    for (const Move& m : moves) {
        m.move();
        Frames(30);
        RaycastHit hit;
        // The ground lies under each of these places, so a collider left behind shows up as a hit
        // on the ground and not as a miss. The box is 1 m high, which puts the expected hit 0.5 m
        // above its centre.
        ASSERT_TRUE(Physics::Raycast(m.at + Vec3(0, 10, 0), {0, -1, 0}, hit)) << m.what;
        EXPECT_EQ(hit.HitCollider, box) << m.what;
        EXPECT_NEAR(hit.Point.y, m.at.y + 0.5f, 0.01f) << m.what;
    }
}

TEST_F(PhysicsComponentsTest, DestroyedObjectsAndUnloadedScenesLeaveThePhysicsWorld) {
    auto* crate = GameObject::Create("Crate");
    crate->transform()->SetPosition({0, 0.5f, 0});
    crate->AddComponent<Rigidbody>();
    crate->AddComponent<BoxCollider>();
    Frames(2);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.HitTransform, crate->transform());
    GameObject::Destroy(crate);
    // The destruction is checked after a frame, unlike the scene removal further down.
    Frames(1);
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.HitTransform, ground->transform());

    Scene* level = engine.CreateScene("Level");
    engine.SetActiveScene(level);
    auto* wall = GameObject::Create("Wall", level);
    wall->transform()->SetPosition({0, 5, 0});
    wall->AddComponent<BoxCollider>();
    // The wall is found with no frame since it was added, and it hides the ground because it hangs
    // at y = 5, between the ray's start and the floor.
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.HitTransform, wall->transform());
    engine.RemoveScene(level);
    // Removing a scene must take its colliders out of queries at once, as no frame runs before
    // this cast.
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.HitTransform, ground->transform());
    Frames(2); // stepping after the removal is safe
}

// A level replaced before a frame (between frames, or by a press handled at the frame's
// start) is gone from that frame's physics: the next level's ball, placed inside the old
// level's trigger and crate, neither touches the trigger nor is pushed by the crate.
TEST_F(PhysicsComponentsTest, ObjectsDestroyedBeforeAFrameTakeNoPartInItsPhysics) {
    // Counts into the test, as the destroyed finish cannot be asked afterwards.
    struct Heard : Behaviour {
        // Points to a counter in the test body, which must outlive the component.
        int* count = nullptr;
        void OnTriggerEnter(Collider&) override { ++*count; }
    };
    // The two moments at which a level can be replaced before physics runs.
    struct Case {
        const char* name;
        bool atFrameStart;
    };
    for (const Case& c : {Case{"between frames", false}, Case{"at the frame's start", true}}) {
        SCOPED_TRACE(c.name);
        auto* old = GameObject::Create("OldLevel");
        auto* finish = GameObject::Create("Finish", old->transform());
        finish->transform()->SetPosition({0, 1, 10});
        auto* finishBox = finish->AddComponent<BoxCollider>();
        finishBox->SetSize({6, 2, 6});
        finishBox->SetIsTrigger(true);
        int finishHeard = 0;
        finish->AddComponent<Heard>()->count = &finishHeard;
        auto* crate = GameObject::Create("Crate", old->transform());
        // The crate covers x from 0 to 1, so a ball centred at x = 0 starts partly inside it and
        // would be pushed towards -x if the crate were still solid.
        crate->transform()->SetPosition({0.5f, 1, 10});
        crate->AddComponent<BoxCollider>();
        // Gives the old level time to take part in physics, so that there is something to leave
        // behind.
        Frames(2);

        GameObject* ball = nullptr;
        // Destroys the old level and fills its place in one go, so the ball already exists when
        // the next tick comes. It captures local variables by reference, which holds because the
        // frames that run it come before the end of this loop pass.
        auto replace = [&] {
            GameObject::Destroy(old);
            ball = GameObject::Create("Ball");
            ball->transform()->SetPosition({0, 1, 10});
            ball->AddComponent<Rigidbody>()->SetUseGravity(false);
            ball->AddComponent<SphereCollider>();
            ball->AddComponent<Events>();
        };
        if (c.atFrameStart)
            engine.AtNextFrameStart(replace);
        else
            replace();
        Frames(3);
        // Also shows that a replacement queued for the frame's start has really run.
        ASSERT_NE(ball, nullptr);
        EXPECT_EQ(finishHeard, 0);
        EXPECT_TRUE(ball->GetComponent<Events>()->log.empty());
        // The ball has no gravity and no velocity, so any change in x comes from a push.
        EXPECT_NEAR(ball->transform()->Position().x, 0.0f, 1e-4f) << "pushed by the destroyed crate";
        GameObject::Destroy(ball);
        Frames(1);
    }
}

// A sphere swept from (0, 2, 0) along +x: what it touches first, and how far its
// centre travelled. A thin pole beside the line that a ray passes still stops the
// sphere; moving bodies, triggers and masked layers are swept (or a ray passes) through
// on request.
TEST_F(PhysicsComponentsTest, SphereCastStopsWhereTheSphereFirstTouches) {
    auto* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({10, 2, 0});
    wall->AddComponent<BoxCollider>()->SetSize({1, 4, 4}); // near face at x = 9.5
    // The obstacles stand at x = 2 (zone), 3 (car), 5 (pole) and 10 (wall), so each option that is
    // switched on lets the sweep go on to the next one that still counts.
    auto* pole = GameObject::Create("Pole");
    pole->transform()->SetPosition({5, 2, 0.6f});
    auto* capsule = pole->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.2f); // 0.4 m beside the line: a ray passes, a 0.5 m sphere does not
    capsule->SetHeight(4);
    auto* car = GameObject::Create("Car");
    car->transform()->SetPosition({3, 2, 0});
    car->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
    // The rigidbody makes the car a moving body, which static-only queries leave out even though
    // it stands still.
    car->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* zone = GameObject::Create("Zone");
    zone->transform()->SetPosition({2, 2, 0});
    auto* trigger = zone->AddComponent<BoxCollider>();
    trigger->SetSize({0.5f, 0.5f, 0.5f});
    trigger->SetIsTrigger(true);
    Frames(1);
    const Vec3 from{0, 2, 0}, along{1, 0, 0};
    // The pole's axis is 0.6 m off the line: a 0.5 m sphere touches its 0.2 m skin
    // when the centres are 0.7 m apart, 0.36 m before x = 5.

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(from, along, hit, 20, kAllLayers, false));
    EXPECT_EQ(hit.HitTransform, car->transform()) << "the ray meets the car first";
    // A static-only ray passes through the car (a moving body) and beside the pole.
    ASSERT_TRUE(Physics::Raycast(from, along, hit, 20, kAllLayers, false, true));
    EXPECT_EQ(hit.HitTransform, wall->transform());
    EXPECT_NEAR(hit.Distance, 9.5f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast(from, along, hit, 20, kAllLayers, true, true));
    EXPECT_EQ(hit.HitTransform, zone->transform()) << "a static trigger still counts when asked for";
    // The limit of 8 ends the ray before the wall's near face at 9.5.
    EXPECT_FALSE(Physics::Raycast(from, along, hit, 8, kAllLayers, false, true)) << "short of the wall";

    struct Case {
        const char* what;
        float radius;
        bool triggers, staticOnly;
        std::uint32_t layers;
        Transform* expected;
        float distance;
    };
    // Expected distances are those of the sphere's centre. For the zone that is 2 - 0.25 - 0.5 =
    // 1.25. For the pole it is 5 - sqrt(0.7 * 0.7 - 0.6 * 0.6) = 5 - 0.361 = 4.639. A sphere of
    // 0.1 m needs the pole within 0.3 m of the line, so it passes at 0.6 m and reaches the wall.
    const Case cases[] = {
        {"everything", 0.5f, true, false, kAllLayers, zone->transform(), 2 - 0.25f - 0.5f},
        {"no triggers", 0.5f, false, false, kAllLayers, car->transform(), 3 - 0.5f - 0.5f},
        {"static only: the pole", 0.5f, false, true, kAllLayers, pole->transform(), 4.639f},
        {"too thin for the pole", 0.1f, false, true, kAllLayers, wall->transform(), 9.5f - 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Physics::SphereCast(from, c.radius, along, hit, 20, c.layers, c.triggers, c.staticOnly));
        EXPECT_EQ(hit.HitTransform, c.expected);
        EXPECT_NEAR(hit.Distance, c.distance, 0.1f);
    }
    // The pole's side is met off the line: touched where the sphere's rim reaches it.
    ASSERT_TRUE(Physics::SphereCast(from, 0.5f, along, hit, 20, kAllLayers, false, true));
    // At the touch the pole's axis is 0.7 m from the sphere's centre, of which 0.6 m is along z.
    // The contact lies 0.5 m along that way, at z = 0.6 * 0.5 / 0.7, about 0.43.
    EXPECT_GT(hit.Point.z, 0.2f);
    // Short of the wall, or with the wall's layer masked, nothing is touched.
    EXPECT_FALSE(Physics::SphereCast(from, 0.1f, along, hit, 8, kAllLayers, false, true));
    wall->layer = 9;
    // The layer is a plain field, so the collider has to be told to read it again.
    wall->GetComponent<BoxCollider>()->Refresh();
    // The mask has every bit set except bit 9, the wall's new layer.
    EXPECT_FALSE(Physics::SphereCast(from, 0.1f, along, hit, 20, ~(1u << 9), false, true));
    // A radius of zero is refused and reported as no hit, although there are obstacles on the
    // line.
    EXPECT_FALSE(Physics::SphereCast(from, 0, along, hit, 20)) << "no sphere, no cast";
}

// A tree's crown over the road: the camera's sweep stops at it, the bus drives through
// it, however the world's layers and the crown's activation change in between.
TEST_F(PhysicsComponentsTest, QueryOnlyColliderIsFoundByQueriesButTouchesNothing) {
    auto* crown = GameObject::Create("Crown");
    crown->transform()->SetPosition({0, 1, 10});
    auto* crownBox = crown->AddComponent<BoxCollider>();
    // The crown spans z from 9 to 11 and y from 0 to 2, right across the path of a ball rolled at
    // y = 1.
    crownBox->SetSize({6, 2, 2});
    crownBox->SetQueryOnly(true);
    auto* onCrown = crown->AddComponent<Events>();
    auto* marker = GameObject::Create("Marker"); // a trigger, as a finish line would be
    marker->transform()->SetPosition({0, 1, 10});
    auto* markerBox = marker->AddComponent<BoxCollider>();
    // The marker lies wholly inside the crown, so the ball can meet it only by entering the crown.
    markerBox->SetSize({6, 2, 0.5f});
    markerBox->SetIsTrigger(true);

    // Sends a new ball through the crown and the marker and removes it again, so the same checks
    // can be repeated after each change to the world.
    auto roll = [&](const char* what) {
        SCOPED_TRACE(what);
        auto* ball = GameObject::Create("Ball");
        ball->transform()->SetPosition({0, 1, 0});
        auto* rb = ball->AddComponent<Rigidbody>();
        rb->SetUseGravity(false);
        ball->AddComponent<SphereCollider>();
        auto* onBall = ball->AddComponent<Events>();
        auto* trigger = ball->AddComponent<BoxCollider>(); // a body's own trigger meets it neither
        trigger->SetIsTrigger(true);
        trigger->SetSize({0.4f, 0.4f, 0.4f});
        rb->SetVelocity({0, 0, 5});
        Frames(240);
        EXPECT_GT(ball->transform()->Position().z, 15.0f) << "through the crown";
        EXPECT_EQ(onBall->Count("collision"), 0);
        // The ball carries a sphere and a box, and each may report the marker, so the number of
        // entries is not fixed at one.
        EXPECT_GE(onBall->Count("enter"), 1) << "the marker under the crown is still met";
        for (Collider* other : onBall->others)
            EXPECT_EQ(other, markerBox) << "only the marker is met, never the crown";
        // The ball is gone before the next roll starts, so the two cannot meet.
        ball->SetActive(false);
        GameObject::Destroy(ball);
        Frames(1);
    };

    Frames(1);
    RaycastHit hit;
    // With triggers left out, the marker inside the crown cannot be the hit. The crown's near face
    // is at z = 9, so the centre of a 0.4 m sphere travels 8.6 m.
    ASSERT_TRUE(Physics::SphereCast({0, 1, 0}, 0.4f, {0, 0, 1}, hit, 20, kAllLayers, false, true));
    EXPECT_EQ(hit.HitTransform, crown->transform());
    EXPECT_NEAR(hit.Distance, 9 - 0.4f, 0.05f);
    ASSERT_TRUE(Physics::Raycast({0, 5, 10}, {0, -1, 0}, hit, 10, kAllLayers, false));
    EXPECT_EQ(hit.HitTransform, crown->transform());
    roll("as built");

    // A change of the layer matrix refreshes every collider's filter: still query-only.
    Physics::IgnoreLayerCollision(3, 4);
    // No object here is put on layers 3 or 4, so the call changes no pair that matters and only
    // the refreshed filters are tested.
    roll("after a layer change");
    Physics::IgnoreLayerCollision(3, 4, false);
    // Parked with its object and back.
    crown->SetActive(false);
    // The frame runs while the crown is off, so physics has stepped without it before it returns.
    Frames(1);
    crown->SetActive(true);
    roll("after parking");
    // The crown had listeners during all three rolls, so the silence holds for its side as well as
    // for the ball's.
    EXPECT_TRUE(onCrown->log.empty()) << "the crown heard of nothing";

    // Solid again, it stops a ball like any wall.
    crownBox->SetQueryOnly(false);
    auto* ball = GameObject::Create("Ball");
    ball->transform()->SetPosition({0, 1, 0});
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    ball->AddComponent<SphereCollider>();
    rb->SetVelocity({0, 0, 5});
    // The same 240 frames carried the earlier balls past z = 15.
    Frames(240);
    EXPECT_LT(ball->transform()->Position().z, 9.0f);
    // The log was empty until now, so this one collision belongs to the solid crown.
    EXPECT_EQ(onCrown->Count("collision"), 1);
}

TEST_F(PhysicsComponentsTest, LayerMatrixAppliesToComponents) {
    ground->layer = 8;
    // The ground already had its collider when the layer changed, so it needs a refresh. The ghost
    // below gets its layer before its collider and needs none.
    ground->GetComponent<BoxCollider>()->Refresh();
    Physics::IgnoreLayerCollision(8, 9);
    // Asked with the layers swapped, as the rule holds for the pair in either order.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    auto* ghost = GameObject::Create("Ghost");
    ghost->layer = 9;
    ghost->transform()->SetPosition({0, 1, 0});
    ghost->AddComponent<Rigidbody>();
    ghost->AddComponent<BoxCollider>();
    Frames(60);
    // The ground's underside is at y = -1, so a centre below that has passed right through it.
    EXPECT_LT(ghost->transform()->Position().y, -1.0f);
    // Puts the pair back, so the rule does not outlast this test.
    Physics::IgnoreLayerCollision(8, 9, false);
}

TEST_F(PhysicsComponentsTest, InterpolatedBodiesShowTheBlendBetweenTicks) {
    auto* puck = GameObject::Create("Puck");
    puck->transform()->SetPosition({0, 5, 0});
    auto* rb = puck->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->Interpolate = true;
    puck->AddComponent<SphereCollider>();
    rb->SetVelocity({6, 0, 0});
    // At 6 m/s a tick moves the body 0.1 m. The half tick left over shows the transform halfway
    // between the last two poses, at 0.05, while the body itself is already at 0.1.
    engine.Step(1.5f / 60.0f); // one tick, half a tick left over
    EXPECT_NEAR(rb->Position().x, 0.1f, 1e-4f);
    EXPECT_NEAR(puck->transform()->Position().x, 0.05f, 2e-3f);
    // The half tick kept from before and this one make the second tick, which takes the body to
    // 0.2. With nothing left over the blend shows the older pose, 0.1, so the picture trails the
    // body by up to one tick.
    engine.Step(0.5f / 60.0f); // second tick, nothing left over
    EXPECT_NEAR(puck->transform()->Position().x, 0.1f, 2e-3f);
    puck->transform()->SetPosition({50, 5, 0}); // teleport from code is kept
    // Half a tick is too short for a new tick, so the body must take the teleport without one. The
    // blend must also drop its old poses, or the puck would appear somewhere between 0.1 and 50.
    engine.Step(0.5f / 60.0f);
    EXPECT_NEAR(rb->Position().x, 50.0f, 1e-3f);
    EXPECT_NEAR(puck->transform()->Position().x, 50.0f, 1e-3f);
}

// Scene files name components and fields by these strings, so a renamed or missing entry breaks
// loading and not the build.
TEST(PhysicsRegistryTest, RegistersTheComponentsWithTheirFields) {
    ComponentRegistry& r = ComponentRegistry::Get();
    RegisterPhysicsComponents(r);
    for (const char* name : {"Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider"})
        EXPECT_NE(r.Find(name), nullptr) << name;
    const auto* rb = r.Find("Rigidbody");
    // Stops the test here on a missing entry, because the loop below reads through the pointer.
    ASSERT_NE(rb, nullptr);
    for (const char* field : {"mass", "isKinematic", "useGravity", "drag", "angularDrag", "interpolate"})
        EXPECT_NE(rb->FindField(field), nullptr) << field;
    EXPECT_NE(r.Find("BoxCollider")->FindField("isTrigger"), nullptr);
    EXPECT_NE(r.Find("SphereCollider")->FindField("queryOnly"), nullptr);
    EXPECT_NE(r.Find("BoxCollider")->FindField("size"), nullptr);

    Engine engine;
    auto* go = GameObject::Create("Crate");
    auto* body = go->AddComponent<Rigidbody>();
    body->SetMass(250);
    // Three different sides, so a copy that mixed up the axes would be noticed.
    go->AddComponent<BoxCollider>()->SetSize({2, 3, 4});
    GameObject* copy = GameObject::Instantiate(go);
    ASSERT_NE(copy->GetComponent<Rigidbody>(), nullptr);
    EXPECT_FLOAT_EQ(copy->GetComponent<Rigidbody>()->Mass(), 250.0f);
    EXPECT_EQ(copy->GetComponent<BoxCollider>()->Size(), Vec3(2, 3, 4));
    // The copied collider must belong to the copy's own body and not to the one it was copied
    // from.
    EXPECT_EQ(copy->GetComponent<BoxCollider>()->AttachedRigidbody(), copy->GetComponent<Rigidbody>());
}

} // namespace
} // namespace bl
