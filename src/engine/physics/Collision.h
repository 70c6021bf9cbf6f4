#pragma once
// A collision as a behaviour receives it in OnCollisionEnter: the other side and
// the contact points (normals point from the other collider towards this one).
#include <span>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace bl {

class Collider;
class GameObject;
class Rigidbody;

struct Collision {
    Collider* Self = nullptr;            // this side's collider (maybe on a child object)
    Collider* Other = nullptr;
    Rigidbody* OtherRigidbody = nullptr; // none for a static collider
    GameObject* OtherObject = nullptr;   // the other collider's object
    Vec3 RelativeVelocity{0, 0, 0};      // other's velocity minus this one's at impact, m/s
    std::span<const ContactPoint> Contacts; // valid during the call only
    int ContactCount() const { return static_cast<int>(Contacts.size()); }
};

} // namespace bl
