/*
 * Answers ray and sphere queries, and layer and gravity calls, by passing them to the current
 * PhysicsSystem's world and turning the handles it returns into component pointers. The system is
 * looked up on each call. Without one, queries find nothing, setters do nothing and getters return
 * fixed defaults.
 */
#include "engine/physics/Physics.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"

namespace bl {

namespace {

void Convert(const PhysicsWorld& world, const RayHit& in, RaycastHit& out) {
    out.Point = in.Point;
    out.Normal = in.Normal;
    out.Distance = in.Distance;
    // A shape with no component behind it leaves all three pointers null, while the point, normal
    // and distance are still filled.
    out.HitCollider = Collider::FromId(world, in.Collider);
    out.HitRigidbody = out.HitCollider ? out.HitCollider->AttachedRigidbody() : nullptr;
    out.HitTransform = out.HitCollider ? out.HitCollider->transform() : nullptr;
}

} // namespace

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      std::uint32_t layerMask, bool hitTriggers, bool staticOnly) {
    PhysicsSystem* s = PhysicsSystem::Current();
    if (!s) return false;
    RayHit h;
    if (!s->World().Raycast(origin, direction, maxDistance, h, layerMask, hitTriggers, staticOnly))
        return false;
    Convert(s->World(), h, hit);
    // A hit without a component is reported as false although `hit` has been overwritten; when the
    // world finds nothing, `hit` keeps the caller's values.
    return hit.HitCollider != nullptr;
}

int Physics::RaycastAll(const Vec3& origin, const Vec3& direction, std::vector<RaycastHit>& hits,
                        float maxDistance, std::uint32_t layerMask, bool hitTriggers, int maxHits) {
    // Cleared before the system check, so old results never survive a failed query.
    hits.clear();
    PhysicsSystem* s = PhysicsSystem::Current();
    if (!s) return 0;
    static thread_local std::vector<RayHit> scratch; // reused: queries run every frame
    s->World().RaycastAll(origin, direction, maxDistance, scratch, layerMask, hitTriggers, 0);
    for (const RayHit& h : scratch) {
        // The limit counts converted hits. With maxHits 2 and three hits, the first without a
        // component, the last two are returned. Zero or less means no limit.
        if (maxHits > 0 && static_cast<int>(hits.size()) >= maxHits) break;
        RaycastHit out;
        Convert(s->World(), h, out);
        if (out.HitCollider) hits.push_back(out);
    }
    return static_cast<int>(hits.size());
}

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                         float maxDistance, std::uint32_t layerMask, bool hitTriggers, bool staticOnly) {
    PhysicsSystem* s = PhysicsSystem::Current();
    if (!s) return false;
    RayHit h;
    if (!s->World().SphereCast(origin, radius, direction, maxDistance, h, layerMask, hitTriggers, staticOnly))
        return false;
    Convert(s->World(), h, hit);
    return hit.HitCollider != nullptr;
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    // The world stores whether layers collide, so the flag is inverted here and in the getter.
    if (PhysicsSystem* s = PhysicsSystem::Current()) s->World().SetLayerCollision(layerA, layerB, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    PhysicsSystem* s = PhysicsSystem::Current();
    return s && !s->World().LayersCollide(layerA, layerB);
}

Vec3 Physics::Gravity() {
    PhysicsSystem* s = PhysicsSystem::Current();
    return s ? s->World().Gravity() : Vec3(0, -9.81f, 0);
}

void Physics::SetGravity(const Vec3& gravity) {
    // A value set while there is no system is dropped, not kept for a later one.
    if (PhysicsSystem* s = PhysicsSystem::Current()) s->World().SetGravity(gravity);
}

} // namespace bl
