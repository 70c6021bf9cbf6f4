#pragma once
// Replaces the physics engine's gravity on one rigid body by its own acceleration.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace bl {
class Rigidbody;
}

class CustomGravity : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "CustomGravity"; }

    bl::Ref<bl::Rigidbody> Rigidbody;
    float gravityScale = 1;
    float globalGravity = -9.81f; // metres per second squared, along world up

protected:
    void Start() override;
    void FixedUpdate() override;
};
