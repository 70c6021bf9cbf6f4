/*
 * Answers ray and sphere casts against the Bullet world and turns the results into RayHit records.
 * Each query first runs PrepareRay, which rejects unusable input and fixes both ends of the
 * segment, then hands Bullet a callback whose RayFilter picks the proxies worth testing. The
 * callbacks keep the child index of a hit, because a body with several solid colliders is a single
 * Bullet object and only that index tells them apart. Distances are Bullet's hit fraction times
 * the clamped length, so they must use the same length that placed the segment's end.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/BulletRaycast.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace bl {

namespace {

// Decides from the broadphase proxy alone, before the shape itself is tested. Only the group is
// compared, not the proxy's mask: a query-only collider (mask 0) can still be hit, while a parked
// object (group 0) fails every layerMask. For example, layer 3 has group 8, so a layerMask of 8
// accepts it and 7 does not.
struct RayFilter {
    std::uint32_t layerMask;
    bool hitTriggers;
    bool staticOnly = false;
    bool Accept(btBroadphaseProxy* proxy) const {
        if (!(static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & layerMask)) return false;
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const ObjTag* t = TagOf(o);
        // Without a tag a hit could not be traced back to a collider slot.
        if (!t) return false;
        if (!hitTriggers && t->trigger) return false;
        if (staticOnly && t->kind != ObjKind::Static) return false;
        return true;
    }
};

struct ClosestSweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    RayFilter filter;
    int child = -1;
    ClosestSweepCallback(const btVector3& from, const btVector3& to, RayFilter f)
        : ClosestConvexResultCallback(from, to), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accept(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        // Overwritten on each reported hit. The base class expects each hit to be no farther than
        // the one before, so the value left at the end belongs to the closest hit. With -1,
        // Impl::Resolve falls back to the body's first solid collider.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
};

struct ClosestCallback : btCollisionWorld::ClosestRayResultCallback {
    RayFilter filter;
    int child = -1;
    ClosestCallback(const btVector3& from, const btVector3& to, RayFilter f)
        : ClosestRayResultCallback(from, to), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accept(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

// Collects hits instead of narrowing to one. It holds references to the caller's vector and the
// world, so it must not outlive the query.
struct AllCallback : btCollisionWorld::RayResultCallback {
    RayFilter filter;
    btVector3 from, to;
    float length;
    const PhysicsWorld& world;
    std::vector<RayHit>& out;
    AllCallback(const btVector3& f, const btVector3& t, float len, RayFilter flt, const PhysicsWorld& w,
                std::vector<RayHit>& o)
        : filter(flt), from(f), to(t), length(len), world(w), out(o) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accept(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        m_collisionObject = r.m_collisionObject;
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        RayHit h;
        h.Collider = world.ColliderOf(r.m_collisionObject, child);
        // A hit that maps to no collider is dropped and the ray goes on.
        if (!h.Collider) return m_closestHitFraction;
        h.Body = world.ColliderBody(h.Collider);
        // A local normal is a direction, so it takes the object's rotation but not its position.
        btVector3 n = normalInWorld
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        h.Point = ToGlm(from.lerp(to, r.m_hitFraction));
        h.Normal = ToGlm(n.normalized());
        h.Distance = r.m_hitFraction * length;
        out.push_back(h);
        // The fraction stays at its initial 1, so farther hits are not cut off by nearer ones;
        // hits therefore arrive in no promised order.
        return m_closestHitFraction; // keep collecting
    }
};

// The outputs may be used only when this returns true. Direction needs no unit length: (0, 0, 2)
// with a maxDistance of 50 is divided by 2, then scaled by 50, which puts the end 50 units along
// z.
bool PrepareRay(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, btVector3& from,
                btVector3& to, float& len) {
    if (!Finite(origin) || !Finite(direction)) return false;
    float dl = glm::length(direction);
    if (!(dl > 1e-8f)) return false;
    // Infinity or NaN as maxDistance gives the full kMaxRayLength; zero or a negative number is
    // refused below.
    len = std::isfinite(maxDistance) ? std::min(maxDistance, kMaxRayLength) : kMaxRayLength;
    if (!(len > 0)) return false;
    from = ToBt(origin);
    to = ToBt(origin + direction / dl * len);
    return true;
}

} // namespace

// The hit is complete only when this returns true.
bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           RayHit& hit, std::uint32_t layerMask, bool hitTriggers, bool staticOnly) const {
    btVector3 from, to;
    float len;
    if (!PrepareRay(origin, direction, maxDistance, from, to, len)) return false;
    ClosestCallback cb(from, to, {layerMask, hitTriggers, staticOnly});
    RayTestExact(m_impl->world, from, to, cb);
    if (!cb.hasHit()) return false;
    hit.Collider = ColliderOf(cb.m_collisionObject, cb.child);
    if (!hit.Collider) return false;
    hit.Body = ColliderBody(hit.Collider);
    hit.Point = ToGlm(cb.m_hitPointWorld);
    hit.Normal = ToGlm(cb.m_hitNormalWorld.normalized());
    hit.Distance = cb.m_closestHitFraction * len;
    return true;
}

// Distance is how far the sphere's centre travels, while Point lies on the touched surface. A
// sphere of radius 0.5 sent 10 units straight at a wall 4 units away stops at fraction 0.35:
// Distance is 3.5, though Point is 4 units from the origin.
bool PhysicsWorld::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                              float maxDistance, RayHit& hit, std::uint32_t layerMask, bool hitTriggers,
                              bool staticOnly) const {
    btVector3 from, to;
    float len;
    if (!(radius > 0) || !std::isfinite(radius)) return false;
    if (!PrepareRay(origin, direction, maxDistance, from, to, len)) return false;
    btSphereShape sphere(radius);
    btTransform start, end;
    // btTransform's default constructor sets nothing, so the rotation has to be filled in before
    // the origin.
    start.setIdentity();
    end.setIdentity();
    start.setOrigin(from);
    end.setOrigin(to);
    ClosestSweepCallback cb(from, to, {layerMask, hitTriggers, staticOnly});
    m_impl->world.convexSweepTest(&sphere, start, end, cb);
    if (!cb.hasHit()) return false;
    hit.Collider = ColliderOf(cb.m_hitCollisionObject, cb.child);
    if (!hit.Collider) return false;
    hit.Body = ColliderBody(hit.Collider);
    hit.Point = ToGlm(cb.m_hitPointWorld);
    hit.Normal = ToGlm(cb.m_hitNormalWorld.normalized());
    hit.Distance = cb.m_closestHitFraction * len;
    return true;
}

int PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                             std::vector<RayHit>& hits, std::uint32_t layerMask, bool hitTriggers,
                             int maxHits) const {
    // Cleared before the input is checked, so a refused ray leaves no old hits behind.
    hits.clear();
    btVector3 from, to;
    float len;
    if (!PrepareRay(origin, direction, maxDistance, from, to, len)) return 0;
    AllCallback cb(from, to, len, {layerMask, hitTriggers}, *this, hits);
    RayTestExact(m_impl->world, from, to, cb);
    // Sorting has to come before the cut, so that the nearest hits are the ones kept. A maxHits of
    // zero or less means no limit.
    std::sort(hits.begin(), hits.end(),
              [](const RayHit& a, const RayHit& b) { return a.Distance < b.Distance; });
    if (maxHits > 0 && static_cast<int>(hits.size()) > maxHits) hits.resize(maxHits);
    return static_cast<int>(hits.size());
}

} // namespace bl
