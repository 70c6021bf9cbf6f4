// Switching an object with a body off and on (traffic leaving and re-entering the
// player's range) parks its body and colliders in the world instead of removing
// them: while off it meets nothing and does not move, and nobody hears it leave;
// back on, it is where its transform is and meets its neighbours at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace bl {
namespace {

struct Hits : Behaviour {
    std::vector<std::string> log;
    void OnTriggerEnter(Collider&) override { log.push_back("trigger enter"); }
    void OnTriggerExit(Collider&) override { log.push_back("trigger exit"); }
    void OnCollisionEnter(const Collision&) override { log.push_back("collision"); }
};

class ParkingTest : public ::testing::Test {
protected:
    Engine engine;
    GameObject* ground = nullptr;
    Hits* groundHits = nullptr;
    void SetUp() override {
        ground = GameObject::Create("Ground");
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
        groundHits = ground->AddComponent<Hits>();
    }
    void Frames(int n) { engine.Run(n, 1.0f / 60.0f); }
    PhysicsWorld& World() { return PhysicsSystem::Current()->World(); }
    // A crate with a child part: both colliders belong to the crate's body.
    GameObject* MakeCrate(const Vec3& at, bool kinematic) {
        GameObject* crate = GameObject::Create("Crate");
        crate->transform()->SetPosition(at);
        auto* rb = crate->AddComponent<Rigidbody>();
        rb->SetMass(50);
        rb->SetIsKinematic(kinematic);
        crate->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
        GameObject* roof = GameObject::Create("Roof");
        roof->transform()->SetParent(crate->transform(), false);
        roof->transform()->SetLocalPosition({0, 0.75f, 0});
        roof->AddComponent<BoxCollider>()->SetSize({1, 0.5f, 1});
        return crate;
    }
};

TEST_F(ParkingTest, AnObjectSwitchedOffMeetsNothingAndComesBackWhereItsTransformIs) {
    GameObject* crate = MakeCrate({0, 0.5f, 0}, false);
    Frames(60);
    auto* rb = crate->GetComponent<Rigidbody>();
    const BodyId body = rb->Id();
    ASSERT_TRUE(body);
    ASSERT_EQ(groundHits->log, std::vector<std::string>{"collision"});
    ASSERT_NEAR(crate->transform()->Position().y, 0.5f, 0.05f);

    GameObject* gate = GameObject::Create("Gate");
    gate->transform()->SetPosition({0, 0.5f, 0});
    auto* gateCollider = gate->AddComponent<BoxCollider>();
    gateCollider->SetSize({3, 3, 3});
    gateCollider->SetIsTrigger(true);
    auto* gateHits = gate->AddComponent<Hits>();
    Frames(2);
    const std::vector<std::string> entered{"trigger enter", "trigger enter"}; // the crate's two colliders
    ASSERT_EQ(gateHits->log, entered);

    crate->SetActive(false);
    EXPECT_EQ(rb->Id(), body) << "kept in the world";
    EXPECT_TRUE(World().IsBodyParked(body));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10, kAllLayers, false));
    EXPECT_EQ(hit.HitCollider, static_cast<Collider*>(ground->GetComponent<BoxCollider>()))
        << "rays pass through a parked crate";
    Frames(60);
    EXPECT_EQ(gateHits->log, entered) << "no exit for a crate switched off, as for a removed one";
    EXPECT_EQ(groundHits->log, std::vector<std::string>{"collision"});

    // Moved while off; back on it is there, at rest, and meets the ground at once.
    crate->transform()->SetPosition({5, 0.5f, 0});
    crate->SetActive(true);
    EXPECT_FALSE(World().IsBodyParked(body));
    Frames(1);
    EXPECT_EQ(groundHits->log, (std::vector<std::string>{"collision", "collision"}));
    Frames(60);
    EXPECT_NEAR(crate->transform()->Position().x, 5.f, 0.01f);
    EXPECT_NEAR(crate->transform()->Position().y, 0.5f, 0.05f) << "resting, not fallen through";
    EXPECT_EQ(gateHits->log, entered) << "back outside the gate: it never hears of the crate again";
    ASSERT_TRUE(Physics::Raycast({5, 5, 0}, {0, -1, 0}, hit, 10, kAllLayers, false));
    EXPECT_EQ(
        hit.HitCollider,
        static_cast<Collider*>(crate->transform()->Find("Roof")->gameObject()->GetComponent<BoxCollider>()));
}

TEST_F(ParkingTest, OnlyAWholeObjectParksAndDestroyingAParkedOneRemovesIt) {
    GameObject* crate = MakeCrate({0, 0.5f, 0}, true);
    Frames(2);
    auto* rb = crate->GetComponent<Rigidbody>();
    const BodyId body = rb->Id();

    // The body alone switched off: its colliders become static ones, as always.
    rb->SetEnabled(false);
    EXPECT_FALSE(World().IsValid(body));
    auto* own = crate->GetComponent<BoxCollider>();
    EXPECT_TRUE(World().IsValid(own->Id()));
    EXPECT_EQ(own->AttachedRigidbody(), static_cast<Rigidbody*>(nullptr));
    rb->SetEnabled(true);
    const BodyId again = rb->Id();
    ASSERT_TRUE(again);
    EXPECT_EQ(own->AttachedRigidbody(), rb);

    // A static collider's object switched off parks it too.
    GameObject* post = GameObject::Create("Post");
    post->transform()->SetPosition({3, 0.5f, 0});
    auto* postCollider = post->AddComponent<BoxCollider>();
    const ColliderId postId = postCollider->Id();
    post->SetActive(false);
    EXPECT_TRUE(World().IsColliderParked(postId));
    post->transform()->SetPosition({8, 0.5f, 0});
    post->SetActive(true);
    EXPECT_EQ(postCollider->Id(), postId);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({8, 5, 0}, {0, -1, 0}, hit, 10, kAllLayers, false));
    EXPECT_EQ(hit.HitCollider, static_cast<Collider*>(postCollider)) << "back where its transform is";

    crate->SetActive(false);
    EXPECT_TRUE(World().IsBodyParked(again));
    GameObject::Destroy(crate);
    Frames(1);
    EXPECT_FALSE(World().IsValid(again)) << "a destroyed parked body leaves the world";
}

} // namespace
} // namespace bl
