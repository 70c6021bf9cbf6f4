#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/BulletRaycast.h"

namespace bl {

namespace {

// Points closer than this count as touching; resting contacts hover around zero.
constexpr float kTouchSlop = 0.01f;
constexpr int kMaxContactsPerPair = 16;
constexpr float kMaxRayLength = 10000.0f;

enum class ObjKind : std::uint8_t { Static, Kinematic, Dynamic };

// Attached to every Bullet object we own through its user pointer.
struct ObjTag {
    bool isBody = false;
    std::uint32_t slot = 0;
    int ownerBody = -1; // body slot this object belongs to (the body itself or its trigger)
    ObjKind kind = ObjKind::Static;
    bool trigger = false;
};

const ObjTag* TagOf(const btCollisionObject* o) { return o ? static_cast<const ObjTag*>(o->getUserPointer()) : nullptr; }

bool TagsMayMeet(const ObjTag* t0, const ObjTag* t1) {
    if (!t0 || !t1) return true;
    if (t0->ownerBody >= 0 && t0->ownerBody == t1->ownerBody) return false;
    if (t0->kind == ObjKind::Dynamic || t1->kind == ObjKind::Dynamic) return true;
    if ((t0->trigger || t1->trigger) && !(t0->kind == ObjKind::Static && t1->kind == ObjKind::Static)) return true;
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

int Bit(int layer) { return static_cast<int>(LayerMatrix::Valid(layer) ? (1u << layer) : 0u); }

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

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
};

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
        std::uint32_t slot = (childIndex >= 0 && childIndex < static_cast<int>(b.solids.size())) ? b.solids[childIndex] : b.solids[0];
        return ColliderIdOf(slot);
    }
};

namespace {

std::unique_ptr<btCollisionShape> MakeShape(const ColliderDesc& d, bool dynamicBody, std::unique_ptr<btTriangleMesh>& meshOut) {
    const glm::vec3 s = glm::abs(d.Scale);
    auto positive = [](float v) { return std::isfinite(v) && v > 0; };
    switch (d.Shape) {
    case ColliderShape::Box: {
        glm::vec3 h = glm::abs(d.HalfExtents) * s;
        if (!positive(h.x) || !positive(h.y) || !positive(h.z)) return nullptr;
        return std::make_unique<btBoxShape>(ToBt(h));
    }
    case ColliderShape::Sphere: {
        float r = d.Radius * std::max({s.x, s.y, s.z});
        if (!positive(r)) return nullptr;
        return std::make_unique<btSphereShape>(r);
    }
    case ColliderShape::Capsule: {
        int axis = std::clamp(d.Direction, 0, 2);
        float radial = axis == 0 ? std::max(s.y, s.z) : (axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
        float r = d.Radius * radial;
        float h = d.Height * s[axis];
        if (!positive(r)) return nullptr;
        float cyl = std::max(0.0f, h - 2 * r);
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
        return std::make_unique<btCapsuleShape>(r, cyl);
    }
    case ColliderShape::Mesh: {
        if (d.Vertices.size() < 3) return nullptr;
        if (dynamicBody) {
            auto hull = std::make_unique<btConvexHullShape>();
            for (const auto& v : d.Vertices) hull->addPoint(ToBt(v * d.Scale), false);
            hull->recalcLocalAabb();
            return hull;
        }
        if (d.Indices.size() < 3 || d.Indices.size() % 3 != 0) return nullptr;
        auto mesh = std::make_unique<btTriangleMesh>(true, false);
        for (std::size_t i = 0; i + 2 < d.Indices.size(); i += 3) {
            std::uint32_t i0 = d.Indices[i], i1 = d.Indices[i + 1], i2 = d.Indices[i + 2];
            if (i0 >= d.Vertices.size() || i1 >= d.Vertices.size() || i2 >= d.Vertices.size()) return nullptr;
            mesh->addTriangle(ToBt(d.Vertices[i0] * d.Scale), ToBt(d.Vertices[i1] * d.Scale),
                              ToBt(d.Vertices[i2] * d.Scale), false);
        }
        auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
        meshOut = std::move(mesh);
        return shape;
    }
    }
    return nullptr;
}

} // namespace

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>()) { m_impl->world.setGravity(ToBt(m_gravity)); }

PhysicsWorld::~PhysicsWorld() = default;

btDiscreteDynamicsWorld* PhysicsWorld::Native() const { return &m_impl->world; }

btRigidBody* PhysicsWorld::NativeBody(BodyId body) const {
    BodySlot* b = m_impl->Body(body);
    return b ? b->body.get() : nullptr;
}

void PhysicsWorld::AddStepListener(IStepListener* listener) {
    if (listener && std::find(m_stepListeners.begin(), m_stepListeners.end(), listener) == m_stepListeners.end())
        m_stepListeners.push_back(listener);
}

void PhysicsWorld::RemoveStepListener(IStepListener* listener) {
    for (auto& l : m_stepListeners)
        if (l == listener) l = nullptr;
}

void PhysicsWorld::AddAction(btActionInterface* action) { m_impl->world.addAction(action); }
void PhysicsWorld::RemoveAction(btActionInterface* action) { m_impl->world.removeAction(action); }

ColliderId PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) const {
    return m_impl->Resolve(TagOf(object), childIndex);
}

void PhysicsWorld::SetFixedDeltaTime(float seconds) {
    if (std::isfinite(seconds) && seconds > 0) m_fixedDt = seconds;
}

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    m_gravity = g;
    m_impl->world.setGravity(ToBt(g));
    for (auto& b : m_impl->bodies)
        if (b && b->alive && b->useGravity) b->body->setGravity(ToBt(g));
}

// --- bodies -----------------------------------------------------------------

namespace {

void ApplyBodyFlags(BodySlot& b, const glm::vec3& gravity) {
    btRigidBody& rb = *b.body;
    int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    bool dynamic = !b.kinematic && b.mass > 0;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else if (!dynamic) flags |= btCollisionObject::CF_STATIC_OBJECT;
    rb.setCollisionFlags(flags);
    b.tag.kind = b.kinematic ? ObjKind::Kinematic : (dynamic ? ObjKind::Dynamic : ObjKind::Static);

    btVector3 inertia(0, 0, 0);
    if (dynamic) {
        if (b.solids.empty()) inertia = btVector3(1, 1, 1) * (0.1f * b.mass); // solid sphere of radius 0.5
        else rb.getCollisionShape()->calculateLocalInertia(b.mass, inertia);
    }
    rb.setMassProps(dynamic ? b.mass : 0.0f, inertia);
    rb.updateInertiaTensor();
    int rbFlags = rb.getFlags();
    if (b.useGravity) rbFlags &= ~BT_DISABLE_WORLD_GRAVITY;
    else rbFlags |= BT_DISABLE_WORLD_GRAVITY;
    rb.setFlags(rbFlags);
    rb.setGravity(b.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
    if (b.kinematic) rb.setActivationState(DISABLE_DEACTIVATION);
}

} // namespace

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
    Impl& im = *m_impl;
    std::uint32_t index;
    if (!im.freeBodies.empty()) {
        index = im.freeBodies.back();
        im.freeBodies.pop_back();
    } else {
        index = static_cast<std::uint32_t>(im.bodies.size());
        im.bodies.push_back(std::make_unique<BodySlot>());
    }
    BodySlot& b = *im.bodies[index];
    std::uint32_t gen = b.gen + 1;
    b = BodySlot{};
    b.gen = gen;
    b.alive = true;
    b.mass = std::isfinite(desc.Mass) ? desc.Mass : 1.0f;
    b.kinematic = desc.IsKinematic;
    b.useGravity = desc.UseGravity;
    b.layer = desc.Layer;
    b.userData = desc.UserData;
    glm::vec3 pos = Finite(desc.Position) ? desc.Position : glm::vec3(0.0f);
    glm::quat rot = glm::normalize(desc.Rotation);
    b.prevPos = b.currPos = pos;
    b.prevRot = b.currRot = rot;
    b.motion = std::make_unique<btDefaultMotionState>(ToBt(pos, rot));
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, b.motion.get(), &im.emptyShape);
    info.m_linearDamping = desc.LinearDamping;
    info.m_angularDamping = desc.AngularDamping;
    b.body = std::make_unique<btRigidBody>(info);
    b.tag.isBody = true;
    b.tag.slot = index;
    b.tag.ownerBody = static_cast<int>(index);
    b.body->setUserPointer(&b.tag);
    ApplyBodyFlags(b, m_gravity);
    if (desc.NeverSleep) b.body->setActivationState(DISABLE_DEACTIVATION);
    im.world.addRigidBody(b.body.get(), Bit(b.layer), static_cast<int>(m_layers.Mask(b.layer)));
    return {index, b.gen};
}

namespace {

// Replaces the body's shape after its solid colliders changed. Bullet caches shape
// data in the broadphase and the pair cache, so the body leaves the world meanwhile.
void RebuildBody(PhysicsWorld::Impl& im, BodySlot& b, const LayerMatrix& layers, const glm::vec3& gravity);

} // namespace

void PhysicsWorld::RemoveBody(BodyId id) {
    Impl& im = *m_impl;
    BodySlot* b = im.Body(id);
    if (!b) return;
    std::vector<std::uint32_t> owned = b->solids;
    owned.insert(owned.end(), b->triggers.begin(), b->triggers.end());
    for (std::uint32_t c : owned) {
        ColliderSlot& cs = *im.colliders[c];
        if (cs.object) im.world.removeCollisionObject(cs.object.get());
        cs.alive = false;
        cs.object.reset();
        cs.shape.reset();
        cs.mesh.reset();
        im.freeColliders.push_back(c);
    }
    b->solids.clear();
    b->triggers.clear();
    // Constraints on the body (a vehicle's hold) would keep pointing at freed memory.
    while (b->body->getNumConstraintRefs() > 0) im.world.removeConstraint(b->body->getConstraintRef(0));
    im.world.removeRigidBody(b->body.get());
    b->body.reset();
    b->compound.reset();
    b->motion.reset();
    b->alive = false;
    im.freeBodies.push_back(id.Index);
}

bool PhysicsWorld::IsValid(BodyId body) const { return m_impl->Body(body) != nullptr; }

void PhysicsWorld::SetMass(BodyId id, float mass) {
    BodySlot* b = m_impl->Body(id);
    if (!b || !std::isfinite(mass)) return;
    b->mass = mass;
    RebuildBody(*m_impl, *b, m_layers, m_gravity);
}

float PhysicsWorld::Mass(BodyId id) const {
    BodySlot* b = m_impl->Body(id);
    return b ? b->mass : 0.0f;
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    BodySlot* b = m_impl->Body(id);
    if (!b || b->kinematic == kinematic) return;
    b->kinematic = kinematic;
    b->hasTarget = false;
    if (!kinematic) b->body->forceActivationState(ACTIVE_TAG);
    RebuildBody(*m_impl, *b, m_layers, m_gravity);
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
    BodySlot* b = m_impl->Body(id);
    return b && b->kinematic;
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
    BodySlot* b = m_impl->Body(id);
    if (!b) return;
    b->useGravity = useGravity;
    int flags = b->body->getFlags();
    b->body->setFlags(useGravity ? (flags & ~BT_DISABLE_WORLD_GRAVITY) : (flags | BT_DISABLE_WORLD_GRAVITY));
    b->body->setGravity(useGravity ? ToBt(m_gravity) : btVector3(0, 0, 0));
    b->body->activate(true);
}

bool PhysicsWorld::UseGravity(BodyId id) const {
    BodySlot* b = m_impl->Body(id);
    return b && b->useGravity;
}

void PhysicsWorld::SetBodyLayer(BodyId id, int layer) {
    BodySlot* b = m_impl->Body(id);
    if (!b) return;
    b->layer = layer;
    if (auto* h = b->body->getBroadphaseHandle()) {
        h->m_collisionFilterGroup = Bit(layer);
        h->m_collisionFilterMask = static_cast<int>(m_layers.Mask(layer));
        m_impl->world.refreshBroadphaseProxy(b->body.get());
    }
}

void PhysicsWorld::SetDamping(BodyId id, float linear, float angular) {
    if (BodySlot* b = m_impl->Body(id)) b->body->setDamping(linear, angular);
}

glm::vec3 PhysicsWorld::Position(BodyId id) const {
    BodySlot* b = m_impl->Body(id);
    return b ? ToGlm(b->body->getWorldTransform().getOrigin()) : glm::vec3(0.0f);
}

glm::quat PhysicsWorld::Rotation(BodyId id) const {
    BodySlot* b = m_impl->Body(id);
    return b ? ToGlm(b->body->getWorldTransform().getRotation()) : glm::quat(1, 0, 0, 0);
}

namespace {

void SyncTriggers(PhysicsWorld::Impl& im, BodySlot& b, const btTransform& pose) {
    for (std::uint32_t c : b.triggers) {
        ColliderSlot& cs = *im.colliders[c];
        btTransform t = pose * cs.local;
        cs.object->setWorldTransform(t);
        cs.object->setInterpolationWorldTransform(t);
    }
}

} // namespace

void PhysicsWorld::SetPose(BodyId id, const glm::vec3& position, const glm::quat& rotation) {
    BodySlot* b = m_impl->Body(id);
    if (!b || !Finite(position)) return;
    glm::quat rot = glm::normalize(rotation);
    btTransform t = ToBt(position, rot);
    b->body->setWorldTransform(t);
    b->body->setInterpolationWorldTransform(t);
    b->body->setCenterOfMassTransform(t);
    b->motion->setWorldTransform(t);
    b->hasTarget = false;
    b->prevPos = b->currPos = position;
    b->prevRot = b->currRot = rot;
    SyncTriggers(*m_impl, *b, t);
    if (auto* h = b->body->getBroadphaseHandle()) {
        (void)h;
        m_impl->world.updateSingleAabb(b->body.get());
    }
    b->body->activate(true);
}

void PhysicsWorld::InterpolatedPose(BodyId id, glm::vec3& position, glm::quat& rotation) const {
    BodySlot* b = m_impl->Body(id);
    if (!b) return;
    position = glm::mix(b->prevPos, b->currPos, m_alpha);
    rotation = glm::slerp(b->prevRot, b->currRot, m_alpha);
}

void PhysicsWorld::MovePosition(BodyId id, const glm::vec3& position) {
    BodySlot* b = m_impl->Body(id);
    if (!b || !Finite(position)) return;
    if (!b->kinematic) {
        SetPose(id, position, b->currRot);
        return;
    }
    if (!b->hasTarget) b->target = b->body->getWorldTransform();
    b->target.setOrigin(ToBt(position));
    b->hasTarget = true;
}

void PhysicsWorld::MoveRotation(BodyId id, const glm::quat& rotation) {
    BodySlot* b = m_impl->Body(id);
    if (!b) return;
    if (!b->kinematic) {
        SetPose(id, b->currPos, rotation);
        return;
    }
    if (!b->hasTarget) b->target = b->body->getWorldTransform();
    b->target.setRotation(ToBt(glm::normalize(rotation)));
    b->hasTarget = true;
}

glm::vec3 PhysicsWorld::Velocity(BodyId id) const {
    BodySlot* b = m_impl->Body(id);
    return b ? ToGlm(b->body->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetVelocity(BodyId id, const glm::vec3& v) {
    BodySlot* b = m_impl->Body(id);
    if (!b || !Finite(v)) return;
    b->body->setLinearVelocity(ToBt(v));
    b->body->activate(true);
}

glm::vec3 PhysicsWorld::AngularVelocity(BodyId id) const {
    BodySlot* b = m_impl->Body(id);
    return b ? ToGlm(b->body->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, const glm::vec3& w) {
    BodySlot* b = m_impl->Body(id);
    if (!b || !Finite(w)) return;
    b->body->setAngularVelocity(ToBt(w));
    b->body->activate(true);
}

void PhysicsWorld::AddForce(BodyId id, const glm::vec3& f, ForceMode mode) {
    BodySlot* b = m_impl->Body(id);
    if (!b || !Finite(f) || b->tag.kind != ObjKind::Dynamic) return;
    btRigidBody& rb = *b->body;
    switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(ToBt(f)); break;
    case ForceMode::Acceleration: rb.applyCentralForce(ToBt(f * b->mass)); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(ToBt(f)); break;
    case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + ToBt(f)); break;
    }
    rb.activate(true);
}

void PhysicsWorld::AddForceAtPosition(BodyId id, const glm::vec3& f, const glm::vec3& worldPoint, ForceMode mode) {
    BodySlot* b = m_impl->Body(id);
    if (!b || !Finite(f) || !Finite(worldPoint) || b->tag.kind != ObjKind::Dynamic) return;
    btRigidBody& rb = *b->body;
    btVector3 rel = ToBt(worldPoint) - rb.getCenterOfMassPosition();
    switch (mode) {
    case ForceMode::Force: rb.applyForce(ToBt(f), rel); break;
    case ForceMode::Acceleration: rb.applyForce(ToBt(f * b->mass), rel); break;
    case ForceMode::Impulse: rb.applyImpulse(ToBt(f), rel); break;
    case ForceMode::VelocityChange: rb.applyImpulse(ToBt(f * b->mass), rel); break;
    }
    rb.activate(true);
}

void PhysicsWorld::AddTorque(BodyId id, const glm::vec3& torque, ForceMode mode) {
    BodySlot* b = m_impl->Body(id);
    if (!b || !Finite(torque) || b->tag.kind != ObjKind::Dynamic) return;
    btRigidBody& rb = *b->body;
    btVector3 t = ToBt(torque);
    // Acceleration/VelocityChange are per unit inertia: scale by the world inertia.
    btVector3 scaled = rb.getInvInertiaTensorWorld().inverse() * t;
    switch (mode) {
    case ForceMode::Force: rb.applyTorque(t); break;
    case ForceMode::Acceleration: rb.applyTorque(scaled); break;
    case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: rb.setAngularVelocity(rb.getAngularVelocity() + t); break;
    }
    rb.activate(true);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    BodySlot* b = m_impl->Body(id);
    return b && !b->body->isActive();
}

void PhysicsWorld::WakeUp(BodyId id) {
    if (BodySlot* b = m_impl->Body(id)) b->body->activate(true);
}

void* PhysicsWorld::BodyUserData(BodyId id) const {
    BodySlot* b = m_impl->Body(id);
    return b ? b->userData : nullptr;
}

// --- colliders --------------------------------------------------------------

namespace {

void RebuildBody(PhysicsWorld::Impl& im, BodySlot& b, const LayerMatrix& layers, const glm::vec3& gravity) {
    btRigidBody& rb = *b.body;
    if (rb.isInWorld()) im.world.removeRigidBody(&rb);
    if (b.solids.empty()) {
        rb.setCollisionShape(&im.emptyShape);
        b.compound.reset();
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
        for (std::uint32_t c : b.solids) {
            ColliderSlot& cs = *im.colliders[c];
            compound->addChildShape(cs.local, cs.shape.get());
        }
        rb.setCollisionShape(compound.get());
        b.compound = std::move(compound);
        const ColliderSlot& first = *im.colliders[b.solids[0]];
        rb.setFriction(first.friction);
        rb.setRestitution(first.restitution);
    }
    ApplyBodyFlags(b, gravity);
    im.world.addRigidBody(&rb, Bit(b.layer), static_cast<int>(layers.Mask(b.layer)));
    for (std::uint32_t c : b.triggers) im.colliders[c]->tag.kind = b.tag.kind;
}

} // namespace

ColliderId PhysicsWorld::AddCollider(BodyId bodyId, const ColliderDesc& desc) {
    Impl& im = *m_impl;
    BodySlot* body = nullptr;
    if (bodyId) {
        body = im.Body(bodyId);
        if (!body) {
            Log::Warn("PhysicsWorld::AddCollider: the body was removed; collider not added");
            return {};
        }
    }
    std::unique_ptr<btTriangleMesh> mesh;
    bool dynamicBody = body && !body->kinematic && body->mass > 0;
    if (desc.Shape == ColliderShape::Mesh && dynamicBody)
        Log::Warn("PhysicsWorld::AddCollider: mesh on a dynamic body uses its convex hull");
    auto shape = MakeShape(desc, dynamicBody, mesh);
    if (!shape || !Finite(desc.Center)) {
        Log::Warnf("PhysicsWorld::AddCollider: invalid {} collider ({})",
                   desc.Shape == ColliderShape::Box       ? "box"
                   : desc.Shape == ColliderShape::Sphere  ? "sphere"
                   : desc.Shape == ColliderShape::Capsule ? "capsule"
                                                          : "mesh",
                   desc.Shape == ColliderShape::Mesh ? "needs 3+ vertices and whole triangles of valid indices"
                                                     : "sizes must be positive, sizes and centre finite");
        return {};
    }
    std::uint32_t index;
    if (!im.freeColliders.empty()) {
        index = im.freeColliders.back();
        im.freeColliders.pop_back();
    } else {
        index = static_cast<std::uint32_t>(im.colliders.size());
        im.colliders.push_back(std::make_unique<ColliderSlot>());
    }
    ColliderSlot& c = *im.colliders[index];
    std::uint32_t gen = c.gen + 1;
    c = ColliderSlot{};
    c.gen = gen;
    c.alive = true;
    c.mesh = std::move(mesh);
    c.shape = std::move(shape);
    c.shape->setUserPointer(nullptr);
    c.body = body ? static_cast<int>(bodyId.Index) : -1;
    c.local = ToBt(desc.Center, glm::normalize(desc.Rotation));
    c.trigger = desc.IsTrigger;
    c.layer = desc.Layer;
    c.friction = desc.Friction;
    c.restitution = desc.Restitution;
    c.listener = desc.Listener;
    c.userData = desc.UserData;
    c.tag.isBody = false;
    c.tag.slot = index;
    c.tag.ownerBody = c.body;
    c.tag.trigger = c.trigger;
    c.tag.kind = body ? body->tag.kind : ObjKind::Static;

    if (body && !c.trigger) {
        body->solids.push_back(index);
        RebuildBody(im, *body, m_layers, m_gravity);
        return {index, c.gen};
    }
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    c.object->setUserPointer(&c.tag);
    c.object->setFriction(c.friction);
    c.object->setRestitution(c.restitution);
    int flags = c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    if (body) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        c.object->setActivationState(DISABLE_DEACTIVATION);
        btTransform t = body->body->getWorldTransform() * c.local;
        c.object->setWorldTransform(t);
        c.object->setInterpolationWorldTransform(t);
        body->triggers.push_back(index);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        c.object->setWorldTransform(c.local);
    }
    c.object->setCollisionFlags(flags);
    im.world.addCollisionObject(c.object.get(), Bit(c.layer), static_cast<int>(m_layers.Mask(c.layer)));
    if (!body) c.object->setActivationState(ISLAND_SLEEPING); // static: no per-tick bounds update
    return {index, c.gen};
}

void PhysicsWorld::RemoveCollider(ColliderId id) {
    Impl& im = *m_impl;
    ColliderSlot* c = im.Collider(id);
    if (!c) return;
    if (c->object) im.world.removeCollisionObject(c->object.get());
    BodySlot* body = c->body >= 0 ? im.bodies[c->body].get() : nullptr;
    c->alive = false;
    if (body) {
        auto drop = [&](std::vector<std::uint32_t>& v) { v.erase(std::remove(v.begin(), v.end(), id.Index), v.end()); };
        if (c->trigger) drop(body->triggers);
        else {
            drop(body->solids);
            RebuildBody(im, *body, m_layers, m_gravity); // before the shape goes
        }
    }
    c->object.reset();
    c->shape.reset();
    c->mesh.reset();
    im.freeColliders.push_back(id.Index);
}

bool PhysicsWorld::IsValid(ColliderId collider) const { return m_impl->Collider(collider) != nullptr; }

BodyId PhysicsWorld::ColliderBody(ColliderId id) const {
    ColliderSlot* c = m_impl->Collider(id);
    if (!c || c->body < 0) return {};
    return {static_cast<std::uint32_t>(c->body), m_impl->bodies[c->body]->gen};
}

bool PhysicsWorld::IsTrigger(ColliderId id) const {
    ColliderSlot* c = m_impl->Collider(id);
    return c && c->trigger;
}

void* PhysicsWorld::ColliderUserData(ColliderId id) const {
    ColliderSlot* c = m_impl->Collider(id);
    return c ? c->userData : nullptr;
}

void PhysicsWorld::SetColliderListener(ColliderId id, IContactListener* listener) {
    if (ColliderSlot* c = m_impl->Collider(id)) c->listener = listener;
}

void PhysicsWorld::SetStaticPose(ColliderId id, const glm::vec3& position, const glm::quat& rotation) {
    ColliderSlot* c = m_impl->Collider(id);
    if (!c || c->body >= 0 || !Finite(position)) return;
    c->local = ToBt(position, glm::normalize(rotation));
    c->object->setWorldTransform(c->local);
    m_impl->world.updateSingleAabb(c->object.get());
}

void PhysicsWorld::SetColliderLayer(ColliderId id, int layer) {
    ColliderSlot* c = m_impl->Collider(id);
    if (!c) return;
    c->layer = layer;
    if (c->object && c->object->getBroadphaseHandle()) {
        c->object->getBroadphaseHandle()->m_collisionFilterGroup = Bit(layer);
        c->object->getBroadphaseHandle()->m_collisionFilterMask = static_cast<int>(m_layers.Mask(layer));
        m_impl->world.refreshBroadphaseProxy(c->object.get());
    }
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    m_layers.SetCollision(layerA, layerB, collide);
    Impl& im = *m_impl;
    auto refresh = [&](btCollisionObject* o, int layer) {
        btBroadphaseProxy* h = o->getBroadphaseHandle();
        if (!h) return;
        int mask = static_cast<int>(m_layers.Mask(layer));
        if (h->m_collisionFilterMask == mask) return;
        h->m_collisionFilterMask = mask;
        im.world.refreshBroadphaseProxy(o);
    };
    for (auto& b : im.bodies)
        if (b && b->alive) refresh(b->body.get(), b->layer);
    for (auto& c : im.colliders)
        if (c && c->alive && c->object) refresh(c->object.get(), c->layer);
}

// --- stepping ---------------------------------------------------------------

void PhysicsWorld::Step() {
    Impl& im = *m_impl;
    ++m_stepCount;
    for (auto& bp : im.bodies) {
        if (!bp || !bp->alive) continue;
        BodySlot& b = *bp;
        b.prevPos = b.currPos;
        b.prevRot = b.currRot;
        b.preStepVelocity = ToGlm(b.body->getLinearVelocity());
        if (b.kinematic && b.hasTarget) {
            b.motion->setWorldTransform(b.target);
            b.hasTarget = false;
            SyncTriggers(im, b, b.motion->m_graphicsWorldTrans);
        } else if (!b.triggers.empty()) {
            SyncTriggers(im, b, b.kinematic ? b.motion->m_graphicsWorldTrans : b.body->getWorldTransform());
        }
    }

    m_stepListeners.erase(std::remove(m_stepListeners.begin(), m_stepListeners.end(), nullptr), m_stepListeners.end());
    for (std::size_t i = 0; i < m_stepListeners.size(); ++i)
        if (m_stepListeners[i]) m_stepListeners[i]->OnPreStep(m_fixedDt);

    im.world.stepSimulation(m_fixedDt, 1, m_fixedDt);

    for (auto& bp : im.bodies) {
        if (!bp || !bp->alive) continue;
        const btTransform& t = bp->body->getWorldTransform();
        bp->currPos = ToGlm(t.getOrigin());
        bp->currRot = ToGlm(t.getRotation());
    }

    // Gather touching pairs from the manifolds, oriented so a.Key() < b.Key().
    im.raw.clear();
    btDispatcher* disp = im.world.getDispatcher();
    const int manifolds = disp->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = disp->getManifoldByIndexInternal(i);
        const ObjTag* t0 = TagOf(m->getBody0());
        const ObjTag* t1 = TagOf(m->getBody1());
        if (!t0 || !t1) continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > kTouchSlop) continue;
            ColliderId c0 = im.Resolve(t0, pt.m_index0);
            ColliderId c1 = im.Resolve(t1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            RawPoint r;
            r.trigger = t0->trigger || t1->trigger;
            r.dist = pt.getDistance();
            if (c0.Key() < c1.Key()) {
                r.a = c0, r.b = c1, r.onA = pt.m_positionWorldOnA, r.onB = pt.m_positionWorldOnB, r.normalB = pt.m_normalWorldOnB;
            } else {
                r.a = c1, r.b = c0, r.onA = pt.m_positionWorldOnB, r.onB = pt.m_positionWorldOnA, r.normalB = -pt.m_normalWorldOnB;
            }
            r.ka = r.a.Key();
            r.kb = r.b.Key();
            im.raw.push_back(r);
        }
    }
    std::sort(im.raw.begin(), im.raw.end(),
              [](const RawPoint& x, const RawPoint& y) { return x.ka != y.ka ? x.ka < y.ka : x.kb < y.kb; });

    std::swap(im.prev, im.cur);
    im.cur.clear();
    im.poolA.clear();
    im.poolB.clear();
    for (std::size_t i = 0; i < im.raw.size();) {
        const RawPoint& r = im.raw[i];
        PairRecord p;
        p.ka = r.ka, p.kb = r.kb, p.a = r.a, p.b = r.b, p.trigger = r.trigger;
        p.first = static_cast<std::uint32_t>(im.poolA.size());
        std::size_t j = i;
        for (; j < im.raw.size() && im.raw[j].ka == r.ka && im.raw[j].kb == r.kb; ++j) {
            if (p.count >= kMaxContactsPerPair || p.trigger) continue;
            const RawPoint& q = im.raw[j];
            glm::vec3 n = ToGlm(q.normalB);
            im.poolA.push_back({ToGlm(q.onB), n, q.dist});
            im.poolB.push_back({ToGlm(q.onA), -n, q.dist});
            ++p.count;
        }
        if (!p.trigger) {
            // Velocities from before the solver: after it the bodies have already stopped.
            auto vel = [&](ColliderId c) {
                int body = im.colliders[c.Index]->body;
                return body >= 0 ? im.bodies[body]->preStepVelocity : glm::vec3(0.0f);
            };
            p.relVel = vel(p.b) - vel(p.a);
        }
        im.cur.push_back(p);
        i = j;
    }

    // Compare with the previous tick (both lists sorted by key).
    im.events.clear();
    auto less = [](const PairRecord& x, const PairRecord& y) { return x.ka != y.ka ? x.ka < y.ka : x.kb < y.kb; };
    std::size_t pi = 0, ci = 0;
    while (pi < im.prev.size() || ci < im.cur.size()) {
        bool takePrev = ci >= im.cur.size() || (pi < im.prev.size() && less(im.prev[pi], im.cur[ci]));
        bool takeCur = pi >= im.prev.size() || (ci < im.cur.size() && less(im.cur[ci], im.prev[pi]));
        if (takePrev) {
            const PairRecord& p = im.prev[pi++];
            im.events.push_back({p.trigger ? EventType::TriggerExit : EventType::CollisionExit, p.a, p.b, 0});
        } else if (takeCur) {
            const PairRecord& c = im.cur[ci];
            im.events.push_back({c.trigger ? EventType::TriggerEnter : EventType::CollisionEnter, c.a, c.b,
                                 static_cast<std::uint32_t>(ci)});
            ++ci;
        } else {
            const PairRecord& c = im.cur[ci];
            if (c.trigger) im.events.push_back({EventType::TriggerStay, c.a, c.b, static_cast<std::uint32_t>(ci)});
            ++pi, ++ci;
        }
    }

    if (m_autoDeliver) DeliverEvents();
    for (std::size_t i = 0; i < m_stepListeners.size(); ++i)
        if (m_stepListeners[i]) m_stepListeners[i]->OnPostStep(m_fixedDt);
}

void PhysicsWorld::DeliverEvents() {
    Impl& im = *m_impl;
    // Listeners may remove colliders: every delivery re-checks both ends.
    for (std::size_t e = 0; e < im.events.size(); ++e) {
        const PendingEvent ev = im.events[e];
        for (int side = 0; side < 2; ++side) {
            ColliderId self = side == 0 ? ev.a : ev.b;
            ColliderId other = side == 0 ? ev.b : ev.a;
            ColliderSlot* cs = im.Collider(self);
            if (!cs || !cs->listener || !im.Collider(other)) continue;
            IContactListener* l = cs->listener;
            switch (ev.type) {
            case EventType::TriggerEnter: l->OnTriggerEnter(self, other); break;
            case EventType::TriggerStay: l->OnTriggerStay(self, other); break;
            case EventType::TriggerExit: l->OnTriggerExit(self, other); break;
            case EventType::CollisionExit: l->OnCollisionExit(self, other); break;
            case EventType::CollisionEnter: {
                const PairRecord& p = im.cur[ev.pair];
                const auto& pool = side == 0 ? im.poolA : im.poolB;
                CollisionEvent c;
                c.Self = self;
                c.Other = other;
                c.RelativeVelocity = side == 0 ? p.relVel : -p.relVel;
                c.Contacts = std::span<const ContactPoint>(pool.data() + p.first, p.count);
                l->OnCollisionEnter(c);
                break;
            }
            }
        }
    }

    im.events.clear();
}

// --- queries ----------------------------------------------------------------

namespace {

struct RayFilter {
    std::uint32_t layerMask;
    bool hitTriggers;
    bool Accept(btBroadphaseProxy* proxy) const {
        if (!(static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & layerMask)) return false;
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const ObjTag* t = TagOf(o);
        if (!t) return false;
        if (!hitTriggers && t->trigger) return false;
        return true;
    }
};

struct ClosestCallback : btCollisionWorld::ClosestRayResultCallback {
    RayFilter filter;
    int child = -1;
    ClosestCallback(const btVector3& from, const btVector3& to, RayFilter f) : ClosestRayResultCallback(from, to), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accept(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

struct AllCallback : btCollisionWorld::RayResultCallback {
    RayFilter filter;
    btVector3 from, to;
    float length;
    const PhysicsWorld& world;
    std::vector<RayHit>& out;
    AllCallback(const btVector3& f, const btVector3& t, float len, RayFilter flt, const PhysicsWorld& w, std::vector<RayHit>& o)
        : filter(flt), from(f), to(t), length(len), world(w), out(o) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accept(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        m_collisionObject = r.m_collisionObject;
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        RayHit h;
        h.Collider = world.ColliderOf(r.m_collisionObject, child);
        if (!h.Collider) return m_closestHitFraction;
        h.Body = world.ColliderBody(h.Collider);
        btVector3 n = normalInWorld ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        h.Point = ToGlm(from.lerp(to, r.m_hitFraction));
        h.Normal = ToGlm(n.normalized());
        h.Distance = r.m_hitFraction * length;
        out.push_back(h);
        return m_closestHitFraction; // keep collecting
    }
};

bool PrepareRay(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, btVector3& from, btVector3& to, float& len) {
    if (!Finite(origin) || !Finite(direction)) return false;
    float dl = glm::length(direction);
    if (!(dl > 1e-8f)) return false;
    len = std::isfinite(maxDistance) ? std::min(maxDistance, kMaxRayLength) : kMaxRayLength;
    if (!(len > 0)) return false;
    from = ToBt(origin);
    to = ToBt(origin + direction / dl * len);
    return true;
}

} // namespace

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RayHit& hit,
                           std::uint32_t layerMask, bool hitTriggers) const {
    btVector3 from, to;
    float len;
    if (!PrepareRay(origin, direction, maxDistance, from, to, len)) return false;
    ClosestCallback cb(from, to, {layerMask, hitTriggers});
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

int PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                             std::vector<RayHit>& hits, std::uint32_t layerMask, bool hitTriggers, int maxHits) const {
    hits.clear();
    btVector3 from, to;
    float len;
    if (!PrepareRay(origin, direction, maxDistance, from, to, len)) return 0;
    AllCallback cb(from, to, len, {layerMask, hitTriggers}, *this, hits);
    RayTestExact(m_impl->world, from, to, cb);
    std::sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) { return a.Distance < b.Distance; });
    if (maxHits > 0 && static_cast<int>(hits.size()) > maxHits) hits.resize(maxHits);
    return static_cast<int>(hits.size());
}

} // namespace bl
