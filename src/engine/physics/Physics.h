#pragma once
// Scene queries and global settings of the current engine's physics.
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace bl {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vec3 Point{0, 0, 0};
    Vec3 Normal{0, 0, 0};
    float Distance = 0; // metres from the origin
    Collider* HitCollider = nullptr;
    Rigidbody* HitRigidbody = nullptr; // none for static colliders
    Transform* HitTransform = nullptr; // the collider's transform
};

class Physics {
public:
    // An infinite maxDistance is capped at 10 km. Triggers are hit unless told not to;
    // `staticOnly` passes through colliders of moving bodies.
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = INFINITY, std::uint32_t layerMask = kAllLayers,
                        bool hitTriggers = true, bool staticOnly = false);
    // All hits along the ray, nearest first, at most maxHits (0 = all). Clears `hits`.
    static int RaycastAll(const Vec3& origin, const Vec3& direction, std::vector<RaycastHit>& hits,
                          float maxDistance = INFINITY, std::uint32_t layerMask = kAllLayers,
                          bool hitTriggers = true, int maxHits = 0);
    // A sphere swept along the ray; see PhysicsWorld::SphereCast. `staticOnly` passes
    // through colliders of moving bodies.
    static bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                           float maxDistance = INFINITY, std::uint32_t layerMask = kAllLayers,
                           bool hitTriggers = true, bool staticOnly = false);
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    static Vec3 Gravity();
    static void SetGravity(const Vec3& gravity);
};

} // namespace bl
