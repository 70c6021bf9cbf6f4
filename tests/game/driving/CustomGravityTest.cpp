// A body under its own gravity instead of the world's.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/CustomGravity.h"

using namespace bl;

namespace {

// Lets a falling body show which gravity acts on it. The component switches the body's own gravity
// off, then half of 9.81 over about a second gives roughly -4.9.
TEST(CustomGravityTest, ReplacesTheWorldsGravityOnItsBody) {
    Engine engine;
    auto* go = GameObject::Create("Ball");
    go->transform()->SetPosition({50, 100, 50});
    auto* body = go->AddComponent<Rigidbody>();
    go->AddComponent<BoxCollider>();
    auto* gravity = go->AddComponent<CustomGravity>();
    gravity->Rigidbody = body;
    gravity->gravityScale = 0.5f;
    engine.Run(1);
    EXPECT_FALSE(body->UseGravity());
    engine.Run(60);
    EXPECT_NEAR(body->Velocity().y, -9.81f * 0.5f, 0.2f);
    // The same strength for equally many frames with the sign turned cancels the speed gained, so
    // the body ends near rest.
    gravity->globalGravity = 9.81f; // upwards now
    engine.Run(60);
    EXPECT_NEAR(body->Velocity().y, 0, 0.2f);
}

} // namespace
