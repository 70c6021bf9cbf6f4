/*
 * Steps an Engine with a single Rigidbody2D and checks how impulses, forces and gravity change its
 * velocity and, through it, the Transform.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Rigidbody2D.h"

using namespace bl;

namespace {

TEST(Rigidbody2DTest, ForceActsOverOneStepAndImpulseAtOnce) {
    Engine engine;
    auto* go = GameObject::Create("Body");
    auto* body = go->AddComponent<Rigidbody2D>();
    body->gravityScale = 0;
    body->mass = 2;
    body->AddForce({4, 0}, ForceMode2D::Impulse);
    // Impulse divides by mass, 4 / 2 = 2, and shows before any step has run.
    EXPECT_FLOAT_EQ(body->velocity.x, 2);
    body->AddForce({0, 120}); // 60 m/s^2 for one 1/60 s step -> 1 m/s
    engine.Step(1.0f / 60.0f);
    EXPECT_NEAR(body->velocity.y, 1, 1e-5);
    EXPECT_NEAR(go->transform()->Position().x, 2.0f / 60.0f, 1e-5);
    engine.Step(1.0f / 60.0f);
    EXPECT_NEAR(body->velocity.y, 1, 1e-5); // the force was used up
}

TEST(Rigidbody2DTest, GravityPullsDownAndDisabledBodiesStayPut) {
    Engine engine;
    auto* go = GameObject::Create("Body");
    auto* body = go->AddComponent<Rigidbody2D>();
    engine.Run(60, 1.0f / 60.0f);
    // Sixty steps add up to one second of gravity.
    EXPECT_NEAR(body->velocity.y, -9.81f, 1e-3);
    body->SetEnabled(false);
    const Vec3 at = go->transform()->Position();
    engine.Run(10, 1.0f / 60.0f);
    // The body was falling at 9.81 m/s when disabled, so moving on would have shown.
    EXPECT_EQ(go->transform()->Position(), at);
}

} // namespace
