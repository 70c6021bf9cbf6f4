/*
 * Tests PhysicsWorld on its own, with body and collider handles instead of components, and
 * FixedTimestep, which turns frame time into whole ticks. Tests build shapes from descriptors,
 * call Step a known number of times and compare positions, ray hits or the events that a listener
 * has recorded. Listeners belong to colliders, so one contact can be observed from both sides. The
 * numbers rely on a 1/60 s tick and on the ground's top lying at y=0.
 */
#include "engine/physics/PhysicsWorld.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/physics/FixedTimestep.h"

namespace bl {
namespace {

// Keeps events in delivery order. The contact points get their own copy so that they can be
// examined after stepping; collisions[i] and contacts[i] come from the same event.
struct Recorder : IContactListener {
    struct Entry {
        std::string what;
        ColliderId self, other;
    };
    std::vector<Entry> log;
    std::vector<CollisionEvent> collisions;
    std::vector<std::vector<ContactPoint>> contacts;
    void OnTriggerEnter(ColliderId s, ColliderId o) override { log.push_back({"enter", s, o}); }
    void OnTriggerStay(ColliderId s, ColliderId o) override { log.push_back({"stay", s, o}); }
    void OnTriggerExit(ColliderId s, ColliderId o) override { log.push_back({"exit", s, o}); }
    void OnCollisionEnter(const CollisionEvent& c) override {
        log.push_back({"collision", c.Self, c.Other});
        collisions.push_back(c);
        contacts.emplace_back(c.Contacts.begin(), c.Contacts.end());
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (auto& e : log) n += e.what == what;
        return n;
    }
};

// Takes half extents, unlike SetSize on the component: {0.5, 0.5, 0.5} is a 1 m cube.
ColliderDesc Box(glm::vec3 half, glm::vec3 center = {}, bool trigger = false) {
    ColliderDesc d;
    d.Shape = ColliderShape::Box;
    d.HalfExtents = half;
    d.Center = center;
    d.IsTrigger = trigger;
    return d;
}

class PhysicsWorldTest : public ::testing::Test {
protected:
    PhysicsWorld world;
    ColliderId ground;
    // An empty body handle makes the collider static, and its centre is then a world position.
    // This one is 40 x 1 x 40 with its top at y=0.
    void SetUp() override { ground = world.AddCollider({}, Box({20, 0.5f, 20}, {0, -0.5f, 0})); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Step();
    }
    // Makes a 1 m dynamic cube. The layer is given to the body, the listener to its collider, and
    // col receives the collider's handle when the caller wants it.
    BodyId Cube(glm::vec3 pos, float mass = 1, int layer = 0, IContactListener* l = nullptr, ColliderId* col = nullptr) {
        BodyDesc b;
        b.Mass = mass;
        b.Position = pos;
        b.Layer = layer;
        BodyId id = world.CreateBody(b);
        ColliderDesc c = Box({0.5f, 0.5f, 0.5f});
        c.Listener = l;
        ColliderId cid = world.AddCollider(id, c);
        if (col) *col = cid;
        return id;
    }
};

TEST_F(PhysicsWorldTest, DroppedBoxComesToRestOnGroundAndReportsOneCollisionEnterToBothSides) {
    Recorder onBox, onGround;
    // The ground already exists from SetUp, so its listener is attached afterwards rather than
    // through the descriptor.
    world.SetColliderListener(ground, &onGround);
    ColliderId boxCol;
    BodyId box = Cube({0, 2, 0}, 1, 0, &onBox, &boxCol);
    Steps(180);
    EXPECT_NEAR(world.Position(box).y, 0.5f, 0.05f);
    ASSERT_EQ(onBox.Count("collision"), 1);
    ASSERT_EQ(onGround.Count("collision"), 1);
    EXPECT_EQ(onBox.collisions[0].Other, ground);
    EXPECT_EQ(onGround.collisions[0].Other, boxCol);
    // Guards the contacts[0][0] reads below.
    ASSERT_FALSE(onBox.contacts[0].empty());
    // Normals point from the other collider towards the receiver.
    EXPECT_GT(onBox.contacts[0][0].Normal.y, 0.9f);
    EXPECT_LT(onGround.contacts[0][0].Normal.y, -0.9f);
    EXPECT_NEAR(onBox.contacts[0][0].Point.y, 0.0f, 0.05f);
    // The ground sees the box coming down at it.
    EXPECT_LT(onGround.collisions[0].RelativeVelocity.y, -4.0f); // ~5.4 m/s after a 1.5 m drop
    // The velocity is the other side's minus the receiver's. With the box at -5.4 and the ground
    // at 0, the ground gets -5.4 and the box gets 0 - (-5.4) = 5.4.
    EXPECT_GT(onBox.collisions[0].RelativeVelocity.y, 4.0f);
}

TEST_F(PhysicsWorldTest, TriggerReportsEnterOnceStayWhileInsideAndExitOnceToBothSides) {
    Recorder onTrigger, onBody;
    ColliderDesc t = Box({1, 1, 1}, {0, 3, 0}, true);
    t.Listener = &onTrigger;
    ColliderId trig = world.AddCollider({}, t);

    BodyDesc b;
    b.Position = {-5, 3, 0};
    b.UseGravity = false;
    BodyId body = world.CreateBody(b);
    ColliderDesc c = Box({0.25f, 0.25f, 0.25f});
    c.Listener = &onBody;
    ColliderId bodyCol = world.AddCollider(body, c);
    world.SetVelocity(body, {5, 0, 0});
    // The cube overlaps the trigger while its centre is between x=-1.25 and 1.25, which is 0.5 s
    // or about 30 ticks of stays, and ends near x=7.5.
    Steps(150); // 12.5 m: passes through completely

    EXPECT_GT(world.Position(body).x, 5.0f) << "triggers must not block";
    for (Recorder* r : {&onTrigger, &onBody}) {
        EXPECT_EQ(r->Count("enter"), 1);
        EXPECT_EQ(r->Count("exit"), 1);
        EXPECT_GT(r->Count("stay"), 5);
        EXPECT_EQ(r->Count("collision"), 0);
        // First and last entries prove the order: no stay comes before enter or after exit.
        EXPECT_EQ(r->log.front().what, "enter");
        EXPECT_EQ(r->log.back().what, "exit");
    }
    EXPECT_EQ(onTrigger.log.front().other, bodyCol);
    EXPECT_EQ(onBody.log.front().other, trig);
}

TEST_F(PhysicsWorldTest, TriggerOnABodyFollowsItAndIgnoresItsOwnBody) {
    Recorder onZone;
    BodyDesc b;
    b.Position = {0, 0.5f, -6};
    b.UseGravity = false;
    BodyId body = world.CreateBody(b);
    world.AddCollider(body, Box({0.5f, 0.5f, 0.5f}));
    // In body space the sensor covers z from 0.3 to 1.3 and the box from -0.5 to 0.5, so an enter
    // from its own body would show up in the first count.
    ColliderDesc sensor = Box({0.5f, 0.5f, 0.5f}, {0, 0, 0.8f}, true); // overlaps its own body's box
    sensor.Listener = &onZone;
    world.AddCollider(body, sensor);
    world.AddCollider({}, Box({0.5f, 2, 0.5f}, {0, 2, 0})); // a post 6 m ahead, above the ground
    // The sensor's underside is level with the ground, so without this the ground could report an
    // enter of its own or slow the body down.
    world.SetColliderLayer(ground, 5);
    world.SetLayerCollision(5, 0, false);                    // keep the ground out of it
    world.SetVelocity(body, {0, 0, 2});
    Steps(60); // body at z=-4, sensor front at z=-2.7: not yet at the post
    EXPECT_EQ(onZone.Count("enter"), 0);
    Steps(90); // body at z=-1, sensor front at z=0.3: inside the post
    EXPECT_EQ(onZone.Count("enter"), 1);
}

TEST_F(PhysicsWorldTest, BodyFallingOffTheEdgeEntersTheFallZone) {
    Recorder onZone;
    ColliderDesc zone = Box({100, 1, 100}, {0, -20, 0}, true);
    zone.Listener = &onZone;
    world.AddCollider({}, zone);
    BodyId box = Cube({18, 0.5f, 0});
    // The box leaves the ground at x=20. One second of falling is at most about 5 m, so the zone's
    // top at y=-19 cannot be reached by the first check.
    world.SetVelocity(box, {6, 0, 0});
    Steps(60);
    EXPECT_EQ(onZone.Count("enter"), 0);
    Steps(180);
    EXPECT_LT(world.Position(box).y, -15.0f);
    EXPECT_EQ(onZone.Count("enter"), 1);
}

TEST_F(PhysicsWorldTest, RaycastFindsNearestAndRaycastAllSortsAndFilters) {
    ColliderId near = world.AddCollider({}, Box({0.5f, 0.5f, 0.5f}, {0, 5, 0}));
    world.SetColliderLayer(near, 3);
    ColliderId trig = world.AddCollider({}, Box({0.5f, 0.5f, 0.5f}, {0, 10, 0}, true));

    RayHit hit;
    // The direction has length 2, yet the distance is in world units: 20 - 10.5 = 9.5. Callers
    // need not normalise it.
    ASSERT_TRUE(world.Raycast({0, 20, 0}, {0, -2, 0}, INFINITY, hit));
    EXPECT_EQ(hit.Collider, trig);
    EXPECT_NEAR(hit.Distance, 9.5f, 1e-3f);
    EXPECT_NEAR(hit.Normal.y, 1.0f, 1e-3f);
    // With triggers excluded, the ray passes the upper box and meets the top of the lower one at
    // y=5.5.
    ASSERT_TRUE(world.Raycast({0, 20, 0}, {0, -1, 0}, INFINITY, hit, kAllLayers, false));
    EXPECT_EQ(hit.Collider, near);
    EXPECT_NEAR(hit.Point.y, 5.5f, 1e-3f);
    // Five metres reach down to y=15, short of the first box at 10.5.
    EXPECT_FALSE(world.Raycast({0, 20, 0}, {0, -1, 0}, 5.0f, hit)) << "max distance";
    EXPECT_FALSE(world.Raycast({0, 20, 0}, {0, 0, 0}, 100.0f, hit)) << "zero direction";

    std::vector<RayHit> hits;
    // RaycastAll returns the number of hits and sorts them by distance, nearest first.
    ASSERT_EQ(world.RaycastAll({0, 20, 0}, {0, -1, 0}, INFINITY, hits), 3);
    EXPECT_EQ(hits[0].Collider, trig);
    EXPECT_EQ(hits[1].Collider, near);
    EXPECT_EQ(hits[2].Collider, ground);
    EXPECT_NEAR(hits[2].Distance, 20.0f, 1e-3f);
    // Clearing bit 3 of the mask drops the collider on layer 3. The same vector is passed again,
    // and hits[1] being the ground shows that old results are replaced.
    EXPECT_EQ(world.RaycastAll({0, 20, 0}, {0, -1, 0}, INFINITY, hits, ~(1u << 3)), 2);
    EXPECT_EQ(hits[1].Collider, ground);
    // The last argument limits the number of hits.
    EXPECT_EQ(world.RaycastAll({0, 20, 0}, {0, -1, 0}, INFINITY, hits, kAllLayers, true, 1), 1);
}

TEST_F(PhysicsWorldTest, RaycastReportsTheChildColliderOfACompoundBody) {
    BodyDesc b;
    b.Position = {0, 5, 0};
    b.UseGravity = false;
    BodyId body = world.CreateBody(b);
    ColliderId left = world.AddCollider(body, Box({0.5f, 0.5f, 0.5f}, {-2, 0, 0}));
    ColliderId right = world.AddCollider(body, Box({0.5f, 0.5f, 0.5f}, {2, 0, 0}));
    RayHit hit;
    ASSERT_TRUE(world.Raycast({2, 10, 0}, {0, -1, 0}, 100, hit));
    // Both boxes share one body, so only the collider handle tells which child was hit.
    EXPECT_EQ(hit.Collider, right);
    EXPECT_EQ(hit.Body, body);
    ASSERT_TRUE(world.Raycast({-2, 10, 0}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.Collider, left);
}

TEST_F(PhysicsWorldTest, LayerMatrixBlocksAPairAndCanBeReenabled) {
    world.SetColliderLayer(ground, 1);
    world.SetLayerCollision(1, 2, false);
    // Set as (1, 2) and read as (2, 1): the matrix is symmetric.
    EXPECT_FALSE(world.LayersCollide(2, 1));
    BodyId ghost = Cube({0, 1, 0}, 1, 2);
    BodyId solid = Cube({3, 1, 0}, 1, 0);
    Steps(60);
    EXPECT_LT(world.Position(ghost).y, -1.0f) << "layer 2 passes through the layer-1 ground";
    EXPECT_NEAR(world.Position(solid).y, 0.5f, 0.05f);

    world.SetLayerCollision(1, 2, true);
    world.SetPose(ghost, {0, 1, 0}, {1, 0, 0, 0});
    // The ghost has been falling for a second and is moving at nearly 10 m/s. SetPose places it,
    // and the velocity is cleared separately so that it starts from rest.
    world.SetVelocity(ghost, {0, 0, 0});
    Steps(90);
    EXPECT_NEAR(world.Position(ghost).y, 0.5f, 0.05f);
}

// Force and Impulse divide by mass, the other two do not; Force and Acceleration are also scaled
// by the tick. For 10 units on 2 kg this gives about 0.083, 0.167, 5 and 10 m/s.
TEST_F(PhysicsWorldTest, ForceModesChangeVelocityByTheirDefinition) {
    struct Case {
        ForceMode mode;
        float expectedDv; // for a 10-unit push on a 2 kg body over one 1/60 s tick
    };
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2.0f / 60.0f},
        {ForceMode::Acceleration, 10.0f / 60.0f},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        BodyDesc b;
        b.Mass = 2;
        b.UseGravity = false;
        // High above the ground and without gravity, so nothing but the push changes the velocity.
        b.Position = {0, 50, 0};
        BodyId body = world.CreateBody(b);
        world.AddCollider(body, Box({0.5f, 0.5f, 0.5f}));
        world.AddForce(body, {10, 0, 0}, c.mode);
        world.Step();
        EXPECT_NEAR(world.Velocity(body).x, c.expectedDv, 1e-3f) << static_cast<int>(c.mode);
        world.Step();
        // Forces last one tick; impulses are not repeated.
        EXPECT_NEAR(world.Velocity(body).x, c.expectedDv, 1e-3f) << static_cast<int>(c.mode);
        // The next case creates its body at the same spot and must not collide with this one.
        world.RemoveBody(body);
    }
}

TEST_F(PhysicsWorldTest, GravitySwitchAndKinematicMoves) {
    BodyDesc b;
    b.Position = {0, 10, 0};
    b.UseGravity = false;
    BodyId floating = world.CreateBody(b);
    world.AddCollider(floating, Box({0.5f, 0.5f, 0.5f}));
    Steps(30);
    EXPECT_FLOAT_EQ(world.Position(floating).y, 10.0f);
    world.SetUseGravity(floating, true);
    Steps(30);
    // Half a second of gravity gives a drop of about 1.2 m, from 10 to roughly 8.8.
    EXPECT_LT(world.Position(floating).y, 9.0f);

    BodyDesc k;
    k.IsKinematic = true;
    k.Position = {5, 0.5f, 0};
    BodyId pusher = world.CreateBody(k);
    world.AddCollider(pusher, Box({0.5f, 0.5f, 0.5f}));
    BodyId pushed = Cube({6.5f, 0.5f, 0});
    Steps(10);
    for (int i = 1; i <= 60; ++i) {
        // Moves 0.05 m per tick, or 3 m/s, from x=5 to 8. The front face starts 0.5 m short of the
        // cube and ends at 8.5, so the cube's centre should be near 9; 8.4 leaves some slack.
        world.MovePosition(pusher, {5 + i * 0.05f, 0.5f, 0});
        world.Step();
    }
    EXPECT_NEAR(world.Position(pusher).x, 8.0f, 1e-4f);
    EXPECT_GT(world.Position(pushed).x, 8.4f) << "a kinematic body pushes dynamic ones";
}

TEST_F(PhysicsWorldTest, InterpolatedPoseBlendsTheLastTwoTicksAndTeleportsDoNotSmear) {
    BodyDesc b;
    b.UseGravity = false;
    b.Position = {0, 5, 0};
    BodyId body = world.CreateBody(b);
    world.AddCollider(body, Box({0.5f, 0.5f, 0.5f}));
    world.SetVelocity(body, {6, 0, 0});
    world.Step();
    world.Step();
    glm::vec3 p;
    glm::quat q;
    world.SetInterpolationAlpha(0.5f);
    world.InterpolatedPose(body, p, q);
    EXPECT_NEAR(p.x, 0.15f, 1e-4f); // between 0.1 and 0.2
    world.SetPose(body, {100, 5, 0}, {1, 0, 0, 0});
    world.InterpolatedPose(body, p, q);
    // SetPose must replace both stored ticks. If only the newer one changed, the blend at 0.5
    // would land near x=50.
    EXPECT_FLOAT_EQ(p.x, 100.0f);
}

struct Remover : IContactListener {
    PhysicsWorld* world = nullptr;
    BodyId victim;
    int calls = 0;
    void OnCollisionEnter(const CollisionEvent&) override {
        ++calls;
        // The event is not looked at, so any collision removes the victim, and a later one passes
        // a handle that is already stale.
        world->RemoveBody(victim);
    }
};

TEST_F(PhysicsWorldTest, RemovedBodiesAreInvalidAndAreNotCalledBack) {
    Recorder onB;
    Remover onA;
    onA.world = &world;
    ColliderId ca, cb;
    BodyId a = Cube({0, 0.5f, 0}, 1, 0, &onA, &ca);
    BodyId b = Cube({0, 2, 0}, 1, 0, &onB, &cb);
    (void)a;
    // Must be set before stepping, since the first collision already uses it.
    onA.victim = b;
    Steps(120);
    EXPECT_GE(onA.calls, 1);
    EXPECT_FALSE(world.IsValid(b));
    EXPECT_FALSE(world.IsValid(cb));
    EXPECT_EQ(onB.Count("collision"), 0) << "removed during delivery: its side is skipped";
    // A new body reusing the slot gets a different handle.
    BodyId c = Cube({5, 0.5f, 0});
    EXPECT_FALSE(c == b);
    // Checked again after the slot may have been reused: a handle that knew only its slot would
    // now pass for the new body.
    EXPECT_FALSE(world.IsValid(b));
    EXPECT_TRUE(world.IsValid(c));
}

TEST_F(PhysicsWorldTest, InvalidShapesAreRefusedWithALogLine) {
    // Has to exist before the calls whose log lines it counts.
    LogCapture log;
    ColliderDesc bad = Box({0, 1, 1});
    EXPECT_FALSE(world.AddCollider({}, bad));
    ColliderDesc nanSphere;
    nanSphere.Shape = ColliderShape::Sphere;
    // NaN compares false with every number, so a test such as Radius <= 0 would not catch it.
    nanSphere.Radius = NAN;
    EXPECT_FALSE(world.AddCollider({}, nanSphere));
    ColliderDesc mesh;
    mesh.Shape = ColliderShape::Mesh;
    mesh.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Three vertices allow indices 0 to 2.
    mesh.Indices = {0, 1, 7};
    EXPECT_FALSE(world.AddCollider({}, mesh)) << "index out of range";
    EXPECT_EQ(log.Count("invalid"), 3);
}

TEST_F(PhysicsWorldTest, StaticTriangleMeshIsSolid) {
    // With the box ground gone, only the mesh can stop the cube.
    world.RemoveCollider(ground);
    ColliderDesc mesh;
    mesh.Shape = ColliderShape::Mesh;
    mesh.Vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    // Two triangles form a 20 x 20 m square, both wound so that their normals point up at the
    // falling cube.
    mesh.Indices = {0, 2, 1, 0, 3, 2};
    ASSERT_TRUE(world.AddCollider({}, mesh));
    BodyId box = Cube({0, 2, 0});
    Steps(120);
    EXPECT_NEAR(world.Position(box).y, 0.5f, 0.06f);
}

TEST(FixedTimestepTest, WholeTicksWithCapAndAlpha) {
    FixedTimestep clock(0.01f, 4);
    // 0.025 s holds two ticks of 0.01 and leaves 0.005, half a tick. The next 0.005 completes a
    // third tick and brings alpha back to 0.
    EXPECT_EQ(clock.Advance(0.025f), 2);
    EXPECT_NEAR(clock.Alpha(), 0.5f, 1e-3f);
    EXPECT_EQ(clock.Advance(0.005f), 1);
    EXPECT_NEAR(clock.Alpha(), 0.0f, 1e-3f);
    EXPECT_EQ(clock.Advance(1.0f), 4) << "capped; the rest is dropped";
    // One second was worth 100 ticks and only 4 were given out. Getting 0 here shows that the
    // other 96 are not carried over.
    EXPECT_EQ(clock.Advance(0.0f), 0);
    // A NaN frame time yields no ticks.
    EXPECT_EQ(clock.Advance(NAN), 0);
}

} // namespace
} // namespace bl
