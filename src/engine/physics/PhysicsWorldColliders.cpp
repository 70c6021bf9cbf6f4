/*
 * Creates, changes and removes colliders in the Bullet world and keeps their collision filters in
 * line with the layers. AddCollider turns a description into a Bullet shape, then either makes it
 * part of its body's compound or gives it a collision object of its own. The collider slot owns
 * the shape, mesh and object while Bullet holds bare pointers, so Bullet has to let go before
 * anything is freed. Calls on a stale collider handle do nothing or return an empty value.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace bl {

namespace {

// Returns null when the description gives no usable shape. Sizes are checked after scaling: a
// scale of (0, 1, 1) rejects a box, but a sphere takes the largest axis and keeps its radius.
// `meshOut` is filled only for an exact triangle mesh.
std::unique_ptr<btCollisionShape> MakeShape(const ColliderDesc& d, bool dynamicBody,
                                            std::unique_ptr<btTriangleMesh>& meshOut) {
    // Box, sphere and capsule are symmetric, so a mirrored scale only matters by its size. The
    // mesh branch uses the signed d.Scale instead, so its points really are mirrored.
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
        // Bullet wants the length between the cap centres, not the total height. Height 2 and
        // radius 0.5 give 1; height 0.8 with the same radius would give -0.2, so it becomes 0 and
        // the capsule is a sphere 1 m across.
        float cyl = std::max(0.0f, h - 2 * r);
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
        return std::make_unique<btCapsuleShape>(r, cyl);
    }
    case ColliderShape::Mesh: {
        if (d.Vertices.size() < 3) return nullptr;
        // A hull needs only points, so the index list is neither read nor checked on this path.
        if (dynamicBody) {
            auto hull = std::make_unique<btConvexHullShape>();
            for (const auto& v : d.Vertices)
                hull->addPoint(ToBt(v * d.Scale), false);
            // The points were added without updating the bounds, so they are computed once here;
            // without this the hull would keep stale bounds.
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
        // The Bullet shape refers to this triangle data without copying it, so the caller must
        // keep the mesh for as long as the shape.
        meshOut = std::move(mesh);
        return shape;
    }
    }
    return nullptr;
}

} // namespace

// Builds a new compound from b.solids and puts the body back into the world, so callers update
// that list first. The compound's children point at shapes owned by the collider slots.
void RebuildBody(PhysicsWorld::Impl& im, BodySlot& b, const LayerMatrix& layers, const glm::vec3& gravity) {
    btRigidBody& rb = *b.body;
    if (rb.isInWorld()) im.world.removeRigidBody(&rb);
    if (b.solids.empty()) {
        // The body is switched to the empty shape before the old compound is freed, so it is not
        // left pointing at a dead one.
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
    // Each trigger's tag holds its own copy of the body's kind, first taken in AddCollider, so it
    // is brought up to date here.
    for (std::uint32_t c : b.triggers)
        im.colliders[c]->tag.kind = b.tag.kind;
    if (b.parked) { // re-added: still meets nothing and stays put
        b.parkedActivation = rb.getActivationState();
        rb.forceActivationState(DISABLE_SIMULATION);
        // addRigidBody has just given the body its normal group and mask, so parking has to come
        // after it.
        ParkObject(im, rb);
    }
}

// Checks the body handle and the shape before taking a slot, so a rejected collider leaves the
// world unchanged.
ColliderId PhysicsWorld::AddCollider(BodyId bodyId, const ColliderDesc& desc) {
    Impl& im = *m_impl;
    BodySlot* body = nullptr;
    // An empty handle asks for a static collider; a stale one is refused instead of quietly
    // turning into a static.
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
                   desc.Shape == ColliderShape::Mesh
                       ? "needs 3+ vertices and whole triangles of valid indices"
                       : "sizes must be positive, sizes and centre finite");
        return {};
    }
    std::uint32_t index;
    if (!im.freeColliders.empty()) {
        index = im.freeColliders.back();
        im.freeColliders.pop_back();
    } else {
        index = static_cast<std::uint32_t>(im.colliders.size());
        // Slots are held by pointer, so they stay in place when the vector grows. Bullet objects
        // keep a pointer to the tag inside the slot.
        im.colliders.push_back(std::make_unique<ColliderSlot>());
    }
    ColliderSlot& c = *im.colliders[index];
    // The generation outlives the reset of the slot. If slot 5 was last used at generation 3, the
    // new handle is {5, 4} and an old {5, 3} no longer matches.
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
    c.queryOnly = desc.QueryOnly && !body;
    if (desc.QueryOnly && body)
        Log::Warn(
            "PhysicsWorld::AddCollider: a body's collider cannot be query-only; it collides as its body");
    c.friction = desc.Friction;
    c.restitution = desc.Restitution;
    c.listener = desc.Listener;
    c.userData = desc.UserData;
    c.tag.isBody = false;
    c.tag.slot = index;
    c.tag.ownerBody = c.body;
    c.tag.trigger = c.trigger;
    c.tag.kind = body ? body->tag.kind : ObjKind::Static;

    // A solid collider ends here with `object` left null, and the other methods test for that: it
    // collides through its body's compound.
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
        // Body pose times local pose, in that order: an unrotated body at (10, 0, 0) with a centre
        // of (0, 1, 0) puts the trigger at (10, 1, 0).
        btTransform t = body->body->getWorldTransform() * c.local;
        c.object->setWorldTransform(t);
        c.object->setInterpolationWorldTransform(t);
        body->triggers.push_back(index);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        c.object->setWorldTransform(c.local);
    }
    c.object->setCollisionFlags(flags);
    im.world.addCollisionObject(c.object.get(), Bit(c.layer), ColliderMask(c, m_layers));
    if (!body) c.object->setActivationState(ISLAND_SLEEPING); // static: no per-tick bounds update
    if (body && body->parked) ParkObject(im, *c.object);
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
        auto drop = [&](std::vector<std::uint32_t>& v) {
            v.erase(std::remove(v.begin(), v.end(), id.Index), v.end());
        };
        if (c->trigger)
            drop(body->triggers);
        else {
            drop(body->solids);
            // The collider has already left the solids list, so the new compound is built without
            // it.
            RebuildBody(im, *body, m_layers, m_gravity); // before the shape goes
        }
    }
    // Freed from user to used: the object points at the shape, and the shape at the mesh.
    c->object.reset();
    c->shape.reset();
    c->mesh.reset();
    im.freeColliders.push_back(id.Index);
}

bool PhysicsWorld::IsValid(ColliderId collider) const {
    return m_impl->Collider(collider) != nullptr;
}

// Joins the stored slot index with the generation that body slot has now, which gives a complete
// handle.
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
    // Colliders on a body are refused: their local pose is relative to the body, and solid ones
    // have no object to move.
    if (!c || c->body >= 0 || !Finite(position)) return;
    c->local = ToBt(position, glm::normalize(rotation));
    c->object->setWorldTransform(c->local);
    // Static objects were put to sleep when added, so nothing else refreshes their bounds and
    // queries would go on finding the collider at its old place.
    m_impl->world.updateSingleAabb(c->object.get());
}

// For a solid collider on a body only the stored number changes, since the body's own layer
// decides what it meets.
void PhysicsWorld::SetColliderLayer(ColliderId id, int layer) {
    ColliderSlot* c = m_impl->Collider(id);
    if (!c) return;
    c->layer = layer;
    // A body's trigger is parked with its body, a static collider by its own flag.
    const bool parked = c->body >= 0 ? m_impl->bodies[c->body]->parked : c->parked;
    if (c->object && c->object->getBroadphaseHandle() && !parked) {
        c->object->getBroadphaseHandle()->m_collisionFilterGroup = Bit(layer);
        c->object->getBroadphaseHandle()->m_collisionFilterMask = ColliderMask(*c, m_layers);
        // Bullet makes a new proxy from the group and mask on the old handle, so both are written
        // first. Pairs found under the old layer go with the old proxy.
        m_impl->world.refreshBroadphaseProxy(c->object.get());
    }
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    m_layers.SetCollision(layerA, layerB, collide);
    Impl& im = *m_impl;
    auto refresh = [&](btCollisionObject* o, int mask) {
        btBroadphaseProxy* h = o->getBroadphaseHandle();
        if (!h) return;
        // Skips the proxy rebuild where nothing changed: a new rule for layers 2 and 5 leaves a
        // body on layer 7 alone.
        if (h->m_collisionFilterMask == mask) return;
        h->m_collisionFilterMask = mask;
        im.world.refreshBroadphaseProxy(o);
    };
    // Parked objects keep meeting nothing; they take the new masks when unparked.
    for (auto& b : im.bodies)
        if (b && b->alive && !b->parked) refresh(b->body.get(), static_cast<int>(m_layers.Mask(b->layer)));
    // Reaches triggers and static colliders; solid ones on a body have no object and were covered
    // by the body loop above.
    for (auto& c : im.colliders)
        if (c && c->alive && c->object && !c->parked && (c->body < 0 || !im.bodies[c->body]->parked))
            refresh(c->object.get(), ColliderMask(*c, m_layers));
}

} // namespace bl
