#pragma once
// Internal to the PhysicsWorld implementation files (bodies and the world here in
// PhysicsWorld.cpp, colliders, contacts and queries in their own files): the
// slot tables behind the ids, the tags on Bullet objects and the helpers the
// files share. Nothing outside engine/physics/PhysicsWorld*.cpp includes this.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

namespace bl {

namespace physics_detail {

// Points closer than this count as touching; resting contacts hover around zero.
inline constexpr float kTouchSlop = 0.01f;
inline constexpr int kMaxContactsPerPair = 16;
inline constexpr float kMaxRayLength = 10000.0f;

enum class ObjKind : std::uint8_t { Static, Kinematic, Dynamic };

// Attached to every Bullet object we own through its user pointer.
struct ObjTag {
    bool isBody = false;
    std::uint32_t slot = 0;
    int ownerBody = -1; // body slot this object belongs to (the body itself or its trigger)
    ObjKind kind = ObjKind::Static;
    bool trigger = false;
};

inline const ObjTag* TagOf(const btCollisionObject* o) {
    return o ? static_cast<const ObjTag*>(o->getUserPointer()) : nullptr;
}

inline bool TagsMayMeet(const ObjTag* t0, const ObjTag* t1) {
    if (!t0 || !t1) return true;
    if (t0->ownerBody >= 0 && t0->ownerBody == t1->ownerBody) return false;
    if (t0->kind == ObjKind::Dynamic || t1->kind == ObjKind::Dynamic) return true;
    if ((t0->trigger || t1->trigger) && !(t0->kind == ObjKind::Static && t1->kind == ObjKind::Static))
        return true;
    return false;
}

struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
        if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
        return TagsMayMeet(TagOf(static_cast<const btCollisionObject*>(p0->m_clientObject)),
                           TagOf(static_cast<const btCollisionObject*>(p1->m_clientObject)));
    }
};

inline int Bit(int layer) {
    return static_cast<int>(LayerMatrix::Valid(layer) ? (1u << layer) : 0u);
}

inline bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace physics_detail

using namespace physics_detail;

struct BodySlot {
    std::uint32_t gen = 0;
    bool alive = false;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<std::uint32_t> solids;   // collider slots, in compound child order
    std::vector<std::uint32_t> triggers; // collider slots following this body
    ObjTag tag;
    float mass = 1;
    bool kinematic = false;
    bool useGravity = true;
    int layer = 0;
    glm::vec3 prevPos{0.0f}, currPos{0.0f};
    glm::quat prevRot{1, 0, 0, 0}, currRot{1, 0, 0, 0};
    glm::vec3 preStepVelocity{0.0f}; // impact speed for collision events
    bool hasTarget = false;
    btTransform target = btTransform::getIdentity();
    void* userData = nullptr;
    bool parked = false;      // in Bullet but meeting nothing and not simulated
    int parkedActivation = 0; // activation state to restore when unparked
};

struct ColliderSlot {
    std::uint32_t gen = 0;
    bool alive = false;
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object; // static colliders and triggers
    int body = -1;
    btTransform local = btTransform::getIdentity();
    bool trigger = false;
    int layer = 0;
    float friction = 0.6f, restitution = 0;
    IContactListener* listener = nullptr;
    void* userData = nullptr;
    ObjTag tag;
    bool parked = false; // static colliders; a body's colliders follow their body
    bool queryOnly = false;
};

// The broadphase mask of a collider's own object: a query-only collider meets no layer.
inline int ColliderMask(const ColliderSlot& c, const LayerMatrix& layers) {
    return c.queryOnly ? 0 : static_cast<int>(layers.Mask(c.layer));
}

struct RawPoint {
    std::uint64_t ka, kb;
    ColliderId a, b;
    bool trigger;
    btVector3 onA, onB, normalB; // normalB points from b to a
    float dist;
};

struct PairRecord {
    std::uint64_t ka, kb;
    ColliderId a, b;
    bool trigger;
    std::uint32_t first = 0, count = 0; // contacts in the pools
    glm::vec3 relVel{0.0f};             // b's velocity minus a's
};

enum class EventType : std::uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit };

struct PendingEvent {
    EventType type;
    ColliderId a, b;
    std::uint32_t pair; // index into m_cur for collision enter
};

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    btEmptyShape emptyShape;

    std::vector<std::unique_ptr<BodySlot>> bodies;
    std::vector<std::unique_ptr<ColliderSlot>> colliders;
    std::vector<std::uint32_t> freeBodies, freeColliders;

    std::vector<RawPoint> raw;
    std::vector<PairRecord> prev, cur;
    std::vector<ContactPoint> poolA, poolB;
    std::vector<PendingEvent> events;

    Impl() {
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // Only moving objects refresh their bounds each tick; statics do it when moved.
        world.setForceUpdateAllAabbs(false);
        raw.reserve(256);
        prev.reserve(128);
        cur.reserve(128);
        poolA.reserve(512);
        poolB.reserve(512);
        events.reserve(128);
    }

    ~Impl() {
        for (auto& c : colliders)
            if (c && c->object) world.removeCollisionObject(c->object.get());
        for (auto& b : bodies)
            if (b && b->body && b->body->isInWorld()) world.removeRigidBody(b->body.get());
    }

    BodySlot* Body(BodyId id) const {
        if (!id || id.Index >= bodies.size()) return nullptr;
        BodySlot* s = bodies[id.Index].get();
        return (s && s->alive && s->gen == id.Generation) ? s : nullptr;
    }
    ColliderSlot* Collider(ColliderId id) const {
        if (!id || id.Index >= colliders.size()) return nullptr;
        ColliderSlot* s = colliders[id.Index].get();
        return (s && s->alive && s->gen == id.Generation) ? s : nullptr;
    }
    ColliderId ColliderIdOf(std::uint32_t slot) const { return {slot, colliders[slot]->gen}; }

    ColliderId Resolve(const ObjTag* tag, int childIndex) const {
        if (!tag) return {};
        if (!tag->isBody) return ColliderIdOf(tag->slot);
        const BodySlot& b = *bodies[tag->slot];
        if (b.solids.empty()) return {};
        std::uint32_t slot = (childIndex >= 0 && childIndex < static_cast<int>(b.solids.size()))
                                 ? b.solids[childIndex]
                                 : b.solids[0];
        return ColliderIdOf(slot);
    }
};

// Bullet's small blocks are recycled (BulletAllocator.cpp); true once installed.
bool BulletAllocatorInstalled();

// Parking (PhysicsWorldParking.cpp): filters of a parked object meet nothing.
void ParkObject(PhysicsWorld::Impl& im, btCollisionObject& o);
// Puts back the layer's filters and finds the object's pairs at once, even at rest.
void UnparkObject(PhysicsWorld::Impl& im, btCollisionObject& o, int group, int mask);

// Shared by the bodies and colliders files; defined next to their main user.
// Sets Bullet's flags, mass and gravity from the body's kind (PhysicsWorld.cpp).
void ApplyBodyFlags(BodySlot& b, const glm::vec3& gravity);
// Moves a body's trigger colliders with it (PhysicsWorld.cpp).
void SyncTriggers(PhysicsWorld::Impl& im, BodySlot& b, const btTransform& pose);
// Replaces the body's shape after its solid colliders changed. Bullet caches shape
// data in the broadphase and the pair cache, so the body leaves the world meanwhile
// (PhysicsWorldColliders.cpp).
void RebuildBody(PhysicsWorld::Impl& im, BodySlot& b, const LayerMatrix& layers, const glm::vec3& gravity);

} // namespace bl
