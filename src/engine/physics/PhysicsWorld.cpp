/*
 * Creates, removes and changes the rigid bodies of the Bullet world. Body calls look their handle
 * up in m_impl first; a stale handle makes them do nothing or return a neutral value. Mass and
 * kinematic changes go through RebuildBody, which takes the body out of Bullet and adds it again,
 * while gravity, layer, pose, velocity and forces are edited on the live body. InterpolatedPose
 * blends the prev and curr poses kept in the slot, and MovePosition and MoveRotation share one
 * target pose for kinematic bodies.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/PhysicsWorldImpl.h"

namespace bl {

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>()) {
    (void)BulletAllocatorInstalled();
    // Bullet starts with its own default of -10 along Y, so the world must be given m_gravity from
    // the start.
    m_impl->world.setGravity(ToBt(m_gravity));
}

// Defined here because the unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
PhysicsWorld::~PhysicsWorld() = default;

btDiscreteDynamicsWorld* PhysicsWorld::Native() const {
    return &m_impl->world;
}

// The pointer stays the same through mass, kinematic and collider changes, as RebuildBody re-adds
// the same btRigidBody. It dangles after RemoveBody.
btRigidBody* PhysicsWorld::NativeBody(BodyId body) const {
    BodySlot* b = m_impl->Body(body);
    return b ? b->body.get() : nullptr;
}

void PhysicsWorld::AddStepListener(IStepListener* listener) {
    // Null is refused because a null entry marks a removed listener; a duplicate would be called
    // twice per tick.
    if (listener &&
        std::find(m_stepListeners.begin(), m_stepListeners.end(), listener) == m_stepListeners.end())
        m_stepListeners.push_back(listener);
}

void PhysicsWorld::RemoveStepListener(IStepListener* listener) {
    // Clears the entry instead of erasing it, so a loop running over the list keeps its place:
    // removing B from A, B, C leaves A, null, C.
    for (auto& l : m_stepListeners)
        if (l == listener) l = nullptr;
}

void PhysicsWorld::AddAction(btActionInterface* action) {
    m_impl->world.addAction(action);
}
void PhysicsWorld::RemoveAction(btActionInterface* action) {
    m_impl->world.removeAction(action);
}

ColliderId PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) const {
    return m_impl->Resolve(TagOf(object), childIndex);
}

void PhysicsWorld::SetFixedDeltaTime(float seconds) {
    if (std::isfinite(seconds) && seconds > 0) m_fixedDt = seconds;
}

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    m_gravity = g;
    m_impl->world.setGravity(ToBt(g));
    // Bullet's setGravity passes the new value only to active bodies. This loop also reaches
    // sleeping ones, which would otherwise wake up later with the old gravity.
    for (auto& b : m_impl->bodies)
        if (b && b->alive && b->useGravity) b->body->setGravity(ToBt(g));
}

// --- bodies -----------------------------------------------------------------

void ApplyBodyFlags(BodySlot& b, const glm::vec3& gravity) {
    // Expects the slot's solids and the body's collision shape to be up to date, since the inertia
    // comes from them. RebuildBody therefore sets the shape before calling this.
    btRigidBody& rb = *b.body;
    int flags = rb.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    // Kinematic wins over mass: mass 5 with kinematic set is Kinematic, mass 5 without it is
    // Dynamic, and mass 0 or below without it is Static.
    bool dynamic = !b.kinematic && b.mass > 0;
    if (b.kinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else if (!dynamic)
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    rb.setCollisionFlags(flags);
    // The force and torque methods test this kind, and RebuildBody copies it to the body's
    // triggers.
    b.tag.kind = b.kinematic ? ObjKind::Kinematic : (dynamic ? ObjKind::Dynamic : ObjKind::Static);

    btVector3 inertia(0, 0, 0);
    if (dynamic) {
        if (b.solids.empty())
            inertia = btVector3(1, 1, 1) * (0.1f * b.mass); // solid sphere of radius 0.5
        else
            rb.getCollisionShape()->calculateLocalInertia(b.mass, inertia);
    }
    // Bullet gets mass 0 for a kinematic body, but b.mass keeps the requested value, so switching
    // back to dynamic restores it.
    rb.setMassProps(dynamic ? b.mass : 0.0f, inertia);
    rb.updateInertiaTensor();
    int rbFlags = rb.getFlags();
    // Without this flag, adding the body to the world would overwrite its own gravity with the
    // world's.
    if (b.useGravity)
        rbFlags &= ~BT_DISABLE_WORLD_GRAVITY;
    else
        rbFlags |= BT_DISABLE_WORLD_GRAVITY;
    rb.setFlags(rbFlags);
    // Must follow setMassProps, because Bullet stores gravity as a force computed from the current
    // mass: 10 kg at -9.81 m/s^2 gives -98.1 N.
    rb.setGravity(b.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
    if (b.kinematic) rb.setActivationState(DISABLE_DEACTIVATION);
}

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
    Impl& im = *m_impl;
    std::uint32_t index;
    // Reuses the most recently freed slot before growing the list.
    if (!im.freeBodies.empty()) {
        index = im.freeBodies.back();
        im.freeBodies.pop_back();
    } else {
        index = static_cast<std::uint32_t>(im.bodies.size());
        // Slots live behind unique_ptr, so their addresses hold when the vector grows. Bullet
        // keeps a raw pointer to the tag inside the slot.
        im.bodies.push_back(std::make_unique<BodySlot>());
    }
    BodySlot& b = *im.bodies[index];
    // The generation outlives the reset below, one higher than before, so handles to the slot's
    // former body no longer match.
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
    // Both poses start equal, so the first rendered frame does not blend in from the origin.
    b.prevPos = b.currPos = pos;
    b.prevRot = b.currRot = rot;
    b.motion = std::make_unique<btDefaultMotionState>(ToBt(pos, rot));
    // Starts with no mass and the shared empty shape. ApplyBodyFlags sets the real mass below, and
    // AddCollider supplies a shape later.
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

void PhysicsWorld::RemoveBody(BodyId id) {
    Impl& im = *m_impl;
    BodySlot* b = im.Body(id);
    if (!b) return;
    // Copied into one list so that solids and triggers are released alike. Solids have no object
    // of their own, hence the null test in the loop.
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
    while (b->body->getNumConstraintRefs() > 0)
        im.world.removeConstraint(b->body->getConstraintRef(0));
    im.world.removeRigidBody(b->body.get());
    // The rigid body goes first because it holds raw pointers to the compound and the motion
    // state.
    b->body.reset();
    b->compound.reset();
    b->motion.reset();
    b->alive = false;
    im.freeBodies.push_back(id.Index);
}

bool PhysicsWorld::IsValid(BodyId body) const {
    return m_impl->Body(body) != nullptr;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    BodySlot* b = m_impl->Body(id);
    if (!b || !std::isfinite(mass)) return;
    b->mass = mass;
    // A full rebuild, since crossing zero turns a dynamic body static or back, and Bullet sorts
    // bodies into those groups when they are added.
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
    // A target left from the kinematic phase must not move the body after the switch.
    b->hasTarget = false;
    // Kinematic bodies are in DISABLE_DEACTIVATION, which setActivationState refuses to leave;
    // only the forced call does.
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
    // A body asleep in mid-air would otherwise hang there after gravity is turned on.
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
    if (b->parked) return; // takes the layer's filters when unparked
    if (auto* h = b->body->getBroadphaseHandle()) {
        // Changes only what the body's solids collide as; its triggers keep their own layer. The
        // filters are set before the refresh because Bullet builds the new proxy from them and
        // drops the old pairs.
        h->m_collisionFilterGroup = Bit(layer);
        h->m_collisionFilterMask = static_cast<int>(m_layers.Mask(layer));
        m_impl->world.refreshBroadphaseProxy(b->body.get());
    }
}

void PhysicsWorld::SetDamping(BodyId id, float linear, float angular) {
    if (BodySlot* b = m_impl->Body(id)) b->body->setDamping(linear, angular);
}

// The pose of the simulation itself, not the blended one for rendering.
glm::vec3 PhysicsWorld::Position(BodyId id) const {
    BodySlot* b = m_impl->Body(id);
    return b ? ToGlm(b->body->getWorldTransform().getOrigin()) : glm::vec3(0.0f);
}

glm::quat PhysicsWorld::Rotation(BodyId id) const {
    BodySlot* b = m_impl->Body(id);
    return b ? ToGlm(b->body->getWorldTransform().getRotation()) : glm::quat(1, 0, 0, 0);
}

void SyncTriggers(PhysicsWorld::Impl& im, BodySlot& b, const btTransform& pose) {
    // Triggers are separate Bullet objects, so moving the body does not carry them along; each is
    // placed at the body pose times its local pose.
    for (std::uint32_t c : b.triggers) {
        ColliderSlot& cs = *im.colliders[c];
        btTransform t = pose * cs.local;
        cs.object->setWorldTransform(t);
        cs.object->setInterpolationWorldTransform(t);
    }
}

void PhysicsWorld::SetPose(BodyId id, const glm::vec3& position, const glm::quat& rotation) {
    BodySlot* b = m_impl->Body(id);
    if (!b || !Finite(position)) return;
    glm::quat rot = glm::normalize(rotation);
    btTransform t = ToBt(position, rot);
    // The pose exists in several copies: world, interpolation and motion state. All are set, or a
    // later sync could bring the old one back.
    b->body->setWorldTransform(t);
    b->body->setInterpolationWorldTransform(t);
    b->body->setCenterOfMassTransform(t);
    b->motion->setWorldTransform(t);
    // Drops a pending kinematic target, which would pull the body away from the new pose.
    b->hasTarget = false;
    b->prevPos = b->currPos = position;
    b->prevRot = b->currRot = rot;
    SyncTriggers(*m_impl, *b, t);
    if (auto* h = b->body->getBroadphaseHandle()) {
        (void)h;
        // Refreshes the bounds now, so that a ray cast before the next step finds the body at its
        // new place.
        m_impl->world.updateSingleAabb(b->body.get());
    }
    b->body->activate(true);
}

void PhysicsWorld::InterpolatedPose(BodyId id, glm::vec3& position, glm::quat& rotation) const {
    BodySlot* b = m_impl->Body(id);
    if (!b) return;
    // With x going from 2 to 4 and alpha 0.25, the result is 2.5. A stale handle leaves both
    // outputs untouched.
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
    // The first move since the last target starts from the current pose. A MoveRotation after a
    // MovePosition then changes only the rotation and keeps the position already asked for.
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
    // A sleeping body is not integrated, so the new velocity would have no effect until something
    // woke it.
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
    // For 2 kg, a 1/60 s tick and a value of 10, before damping: Force adds 10 / 2 / 60 = 0.083
    // m/s, Acceleration 0.167 m/s, Impulse 5 m/s and VelocityChange 10 m/s. The first two add up
    // until the step, the others change the velocity at once.
    switch (mode) {
    case ForceMode::Force:
        rb.applyCentralForce(ToBt(f));
        break;
    case ForceMode::Acceleration:
        rb.applyCentralForce(ToBt(f * b->mass));
        break;
    case ForceMode::Impulse:
        rb.applyCentralImpulse(ToBt(f));
        break;
    case ForceMode::VelocityChange:
        rb.setLinearVelocity(rb.getLinearVelocity() + ToBt(f));
        break;
    }
    rb.activate(true);
}

void PhysicsWorld::AddForceAtPosition(BodyId id, const glm::vec3& f, const glm::vec3& worldPoint,
                                      ForceMode mode) {
    BodySlot* b = m_impl->Body(id);
    if (!b || !Finite(f) || !Finite(worldPoint) || b->tag.kind != ObjKind::Dynamic) return;
    btRigidBody& rb = *b->body;
    // Lever arm from the centre of mass; a point off the centre also makes the body spin.
    btVector3 rel = ToBt(worldPoint) - rb.getCenterOfMassPosition();
    switch (mode) {
    case ForceMode::Force:
        rb.applyForce(ToBt(f), rel);
        break;
    case ForceMode::Acceleration:
        rb.applyForce(ToBt(f * b->mass), rel);
        break;
    case ForceMode::Impulse:
        rb.applyImpulse(ToBt(f), rel);
        break;
    case ForceMode::VelocityChange:
        // Goes through an impulse of f times mass, so the centre's velocity changes by exactly f
        // while the lever arm still adds spin.
        rb.applyImpulse(ToBt(f * b->mass), rel);
        break;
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
    // Torque equals inertia times angular acceleration: with inertia 2 about an axis, an
    // Acceleration of 3 rad/s^2 becomes a torque of 6. VelocityChange needs no inertia and adds
    // rad/s directly.
    switch (mode) {
    case ForceMode::Force:
        rb.applyTorque(t);
        break;
    case ForceMode::Acceleration:
        rb.applyTorque(scaled);
        break;
    case ForceMode::Impulse:
        rb.applyTorqueImpulse(t);
        break;
    case ForceMode::VelocityChange:
        rb.setAngularVelocity(rb.getAngularVelocity() + t);
        break;
    }
    rb.activate(true);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    BodySlot* b = m_impl->Body(id);
    // isActive is also false in DISABLE_SIMULATION, the state RebuildBody gives a parked body.
    return b && !b->body->isActive();
}

void PhysicsWorld::WakeUp(BodyId id) {
    if (BodySlot* b = m_impl->Body(id)) b->body->activate(true);
}

void* PhysicsWorld::BodyUserData(BodyId id) const {
    BodySlot* b = m_impl->Body(id);
    return b ? b->userData : nullptr;
}

} // namespace bl
