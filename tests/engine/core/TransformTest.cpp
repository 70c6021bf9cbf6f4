/*
 * Exercises Transform through small hierarchies built with GameObject::Create: composing world
 * poses through parents, placing in world space, turning, reparenting, sibling order and angle
 * conversion. Values that go through rotations are mostly compared with a tolerance. Exact
 * equality is kept for the places where two routes must run the same arithmetic, such as the kept
 * inverse against a fresh one. Create is handed no engine, so the fixture's Engine has to exist
 * before a test makes its first object.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

using namespace bl;

namespace {

// Compares axis by axis, so each component may be off by eps on its own. A failure is reported at
// these lines and not at the caller's, which is why the table-driven tests add a SCOPED_TRACE.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public ::testing::Test {
protected:
    // Built anew for each test, so objects from one test do not turn up in the next one's scene;
    // the root count checked further down depends on that.
    Engine engine;
};

TEST_F(TransformTest, WorldPoseComposesThroughParents) {
    auto* p = GameObject::Create("P");
    p->transform()->SetLocalPosition({10, 0, 0});
    p->transform()->SetLocalEulerAngles({0, 90, 0});
    p->transform()->SetLocalScale({2, 2, 2});
    auto* c = GameObject::Create("C", p->transform());
    c->transform()->SetLocalPosition({0, 0, 1});
    // +90 yaw turns local +Z onto world +X; scale 2 doubles the offset.
    ExpectNear(c->transform()->Position(), {12, 0, 0});
    // Forward stays a unit vector although the parent is scaled by 2.
    ExpectNear(c->transform()->Forward(), {1, 0, 0});
    // The way back undoes the steps in reverse: (12, 0, 0) less the parent's position is (2, 0,
    // 0), turned back by 90 degrees it is (0, 0, 2), and divided by the scale it is (0, 0, 1).
    ExpectNear(p->transform()->InverseTransformPoint(c->transform()->Position()), {0, 0, 1});
}

// The parent's inverse is kept between moves: every way the parent's world pose can
// change must hand the next world-space placement a fresh one.
TEST_F(TransformTest, PlacingInWorldSpaceFollowsEveryMoveOfTheParent) {
    auto* g = GameObject::Create("G");
    auto* other = GameObject::Create("Other");
    other->transform()->SetPosition({-3, 0, 7});
    auto* p = GameObject::Create("P", g->transform());
    p->transform()->SetLocalPosition({4, 0, 0});
    auto* c = GameObject::Create("C", p->transform());
    // The moves run in this order and add up: each starts from the hierarchy the one before it
    // left behind. The grandparent and reparenting entries leave p's own local values alone, so
    // noticing changes to those would not be enough.
    const std::pair<const char*, std::function<void()>> moves[] = {
        {"parent moved",
         [&] {
             p->transform()->SetLocalPosition({4, 1, -2});
         }},
        {"parent turned",
         [&] {
             p->transform()->SetLocalEulerAngles({0, 30, 10});
         }},
        {"parent scaled",
         [&] {
             p->transform()->SetLocalScale({2, 1, 0.5f});
         }},
        {"grandparent moved",
         [&] {
             g->transform()->SetPositionAndRotation({1, 2, 3}, EulerToQuat({0, -60, 0}));
         }},
        {"parent reparented, local values kept",
         [&] { p->transform()->SetParent(other->transform(), false); }},
    };
    const Vec3 wanted{6, 1, 2};
    // Placing the child once before the first move makes sure an inverse is already in use, which
    // the first move then has to outdate.
    c->transform()->SetPosition(wanted);
    for (const auto& [what, move] : moves) {
        SCOPED_TRACE(what);
        move();
        // The child went along, so the old inverse no longer places it at `wanted`.
        EXPECT_GT(glm::length(c->transform()->Position() - wanted), 0.1f);
        // The world position is turned into a local one with the parent's inverse, so an inverse
        // from before the move would put the child somewhere else.
        c->transform()->SetPosition(wanted);
        ExpectNear(c->transform()->Position(), wanted);
        const Mat4 inverse = glm::inverse(p->transform()->LocalToWorldMatrix());
        // Compared exactly: the kept matrix must be the inverse of the current world matrix, not
        // one adjusted step by step that drifts by rounding.
        EXPECT_EQ(p->transform()->WorldToLocalMatrix(), inverse);
        EXPECT_EQ(p->transform()->InverseTransformPoint(wanted), Vec3(inverse * Vec4(wanted, 1.0f)));
    }
}

// SetPositionFacing stands for SetPosition then LookAt(Position() + direction): the
// same local values to the bit, under a turned and scaled parent or none, and the
// children follow whether it only moves, only turns or does neither.
TEST_F(TransformTest, SetPositionFacingIsSetPositionThenLookAt) {
    auto* parent = GameObject::Create("Parent");
    parent->transform()->SetPositionAndRotation({3, 1, -2}, EulerToQuat({0, 35, 5}));
    parent->transform()->SetLocalScale({1.5f, 1, 0.75f});
    // The direction need not have length 1; the second one is slightly longer. The zero direction
    // stands for a call that moves without turning.
    const struct {
        const char* what;
        bool underParent;
        Vec3 position, direction;
    } cases[] = {
        {"walking, under a parent", true, {10.3f, 0.2f, -4.7f}, {0.6f, 0, 0.8f}},
        {"walking, at the root", false, {-7.1f, 0, 2.9f}, {-0.3f, 0.1f, 0.95f}},
        {"turning on the spot", true, {1, 0, 1}, {1, 0, 0}},
        {"facing straight up", true, {2, 0, 2}, {0, 1, 0}},
        {"no direction: only moves", true, {4, 0, 4}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Transform* under = c.underParent ? parent->transform() : nullptr;
        // Object a takes the two separate calls and b the combined one, under the same parent and
        // from the same starting pose, so a difference between them can only come from the calls.
        auto* a = GameObject::Create("A", under);
        auto* b = GameObject::Create("B", under);
        auto* childOfB = GameObject::Create("Limb", b->transform());
        childOfB->transform()->SetLocalPosition({0, 1, 0.5f});
        for (Transform* t : {a->transform(), b->transform()})
            t->SetPositionAndRotation({1, 0, 1}, EulerToQuat({0, 10, 0}));
        const Vec3 limbBefore = childOfB->transform()->Position();
        // Read after the starting pose is set, so that a later difference is due to the call under
        // test and not to the setup.
        const uint64_t versionBefore = childOfB->transform()->Version();

        a->transform()->SetPosition(c.position);
        // The target is built from the position read back after the move. Under a turned and
        // scaled parent that value can differ from c.position in its last bits, and the
        // comparisons below are exact.
        a->transform()->LookAt(a->transform()->Position() + c.direction);
        b->transform()->SetPositionFacing(c.position, c.direction);

        EXPECT_EQ(b->transform()->LocalPosition(), a->transform()->LocalPosition());
        EXPECT_EQ(b->transform()->LocalRotation(), a->transform()->LocalRotation());
        EXPECT_EQ(b->transform()->LocalToWorldMatrix(), a->transform()->LocalToWorldMatrix());
        // Holds for the case that only turns as well: the child's own local values never change
        // here, so its version must react to the parent's.
        EXPECT_NE(childOfB->transform()->Version(), versionBefore);
        ExpectNear(childOfB->transform()->Position(), b->transform()->TransformPoint({0, 1, 0.5f}));
        // The case that turns on the spot keeps the starting position (1, 0, 1), so this check is
        // limited to the cases that move b.
        if (c.position != Vec3(1, 0, 1)) {
            EXPECT_NE(childOfB->transform()->Position(), limbBefore);
        }
    }
    // The pose it already has is no move.
    auto* still = GameObject::Create("Still", parent->transform());
    still->transform()->SetPositionFacing({5, 0, 5}, {0, 0, 1});
    // Taken after the first call, which really moves the new object; only the identical second
    // call must leave the version alone.
    const uint64_t version = still->transform()->Version();
    still->transform()->SetPositionFacing({5, 0, 5}, {0, 0, 1});
    EXPECT_EQ(still->transform()->Version(), version);
}

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalValues) {
    auto* p = GameObject::Create("P");
    p->transform()->SetPosition({5, 1, 0});
    p->transform()->SetEulerAngles({0, 45, 0});
    auto* a = GameObject::Create("A");
    a->transform()->SetPosition({1, 2, 3});
    // With true the local values are worked out anew from the parent's pose, so the world position
    // stays at (1, 2, 3) up to rounding.
    a->transform()->SetParent(p->transform(), true);
    ExpectNear(a->transform()->Position(), {1, 2, 3});
    auto* b = GameObject::Create("B");
    b->transform()->SetPosition({1, 2, 3});
    // With false the local values are carried over as they are, and the world position now follows
    // from p's pose.
    b->transform()->SetParent(p->transform(), false);
    ExpectNear(b->transform()->LocalPosition(), {1, 2, 3});
    EXPECT_EQ(p->transform()->ChildCount(), 2);
    // Both a and b left the scene's list of roots when they got a parent, so only p remains there.
    EXPECT_EQ(engine.ActiveScene()->RootCount(), 1);
}

TEST_F(TransformTest, SiblingOrderAndChildLookup) {
    auto* p = GameObject::Create("P");
    auto* a = GameObject::Create("A", p->transform());
    auto* b = GameObject::Create("B", p->transform());
    auto* c = GameObject::Create("C", p->transform());
    // The order goes from A, B, C to C, A, B, which puts A at index 1.
    c->transform()->SetAsFirstSibling();
    EXPECT_EQ(p->transform()->GetChild(0), c->transform());
    EXPECT_EQ(a->transform()->GetSiblingIndex(), 1);
    // Moving B to the front pushes the others back by one: B, C, A.
    b->transform()->SetSiblingIndex(0);
    EXPECT_EQ(p->transform()->GetChild(0), b->transform());
    EXPECT_EQ(p->transform()->Find("A"), a->transform());
    EXPECT_EQ(p->transform()->Find("Missing"), nullptr);
}

TEST_F(TransformTest, RefusesACycle) {
    auto* p = GameObject::Create("P");
    auto* c = GameObject::Create("C", p->transform());
    // Here p would become a child of its own child. The call must leave both links as they were,
    // with p still a root.
    p->transform()->SetParent(c->transform());
    EXPECT_EQ(p->transform()->Parent(), nullptr);
    EXPECT_EQ(c->transform()->Parent(), p->transform());
}

TEST_F(TransformTest, EulerRoundTripAndLookAt) {
    // Some angles lie beyond 180 degrees and may come back as others, 270 as -90 for instance, so
    // the test compares rotations and not angles.
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 270, 0}, {45, 0, 0}, {350, 10, 5}};
    for (const Vec3& e : cases) {
        Quat q = EulerToQuat(e);
        Quat back = EulerToQuat(QuatToEuler(q));
        // A quaternion and its negative describe the same rotation, so the dot product may be 1 or
        // -1; the absolute value accepts both.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
    }
    auto* go = GameObject::Create("Cam");
    // A new object faces +Z, so this is a half turn. Checking Up as well rules out a turn that
    // leaves the camera upside down.
    go->transform()->LookAt({0, 0, -10});
    ExpectNear(go->transform()->Forward(), {0, 0, -1});
    ExpectNear(go->transform()->Up(), {0, 1, 0});
}

} // namespace
