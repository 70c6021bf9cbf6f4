#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/PhysicsWorldImpl.h"

extern btScalar gContactBreakingThreshold;

namespace bl {

void ParkObject(PhysicsWorld::Impl& im, btCollisionObject& o) {
    btBroadphaseProxy* h = o.getBroadphaseHandle();
    if (!h) return;
    // A zero group and mask fail both tests in PairFilter, and the group test of ray queries too.
    h->m_collisionFilterGroup = 0;
    h->m_collisionFilterMask = 0;
    // The filter is consulted when a pair is added, so existing pairs have to be removed by hand.
    im.world.getPairCache()->removeOverlappingPairsContainingProxy(h, &im.dispatcher);
}

void UnparkObject(PhysicsWorld::Impl& im, btCollisionObject& o, int group, int mask) {
    btBroadphaseProxy* h = o.getBroadphaseHandle();
    if (!h) return;
    // Filters go in before the box update, because the pairs found there are checked against them.
    h->m_collisionFilterGroup = group;
    h->m_collisionFilterMask = mask;
    // The broadphase only pairs proxies whose boxes moved; one put back at rest next
    // to a resting object would otherwise stay alone until something moves.
    btVector3 mn, mx;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), mn, mx);
    const btVector3 slop(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    im.broadphase.setAabbForceUpdate(h, mn - slop, mx + slop, &im.dispatcher);
}

namespace {

// Drops the last tick's pairs of these colliders, so the next tick reports no exit
// for them (their other ends are not told, as when a collider is removed).
template <class Pred> void ForgetPairs(PhysicsWorld::Impl& im, Pred involves) {
    std::erase_if(im.cur, [&](const PairRecord& p) { return involves(p.a) || involves(p.b); });
}

} // namespace

void PhysicsWorld::SetBodyParked(BodyId id, bool parked, const glm::vec3& position,
                                 const glm::quat& rotation) {
    Impl& im = *m_impl;
    BodySlot* b = im.Body(id);
    if (!b || b->parked == parked) return;
    btRigidBody& rb = *b->body;
    if (parked) {
        b->parked = true;
        b->hasTarget = false;
        b->parkedActivation = rb.getActivationState();
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        // Not integrated, not refreshed in the broadphase, not in islands.
        rb.forceActivationState(DISABLE_SIMULATION);
        ParkObject(im, rb);
        for (std::uint32_t c : b->triggers)
            ParkObject(im, *im.colliders[c]->object);
        ForgetPairs(im, [&](ColliderId c) {
            const ColliderSlot* cs = im.Collider(c);
            return cs && cs->body == int(id.Index);
        });
        return;
    }
    b->parked = false;
    SetPose(id, position, rotation);
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.forceActivationState(b->parkedActivation == DISABLE_SIMULATION ? ACTIVE_TAG : b->parkedActivation);
    rb.activate(true);
    UnparkObject(im, rb, Bit(b->layer), static_cast<int>(m_layers.Mask(b->layer)));
    for (std::uint32_t c : b->triggers) {
        ColliderSlot& cs = *im.colliders[c];
        UnparkObject(im, *cs.object, Bit(cs.layer), ColliderMask(cs, m_layers));
    }
}

bool PhysicsWorld::IsBodyParked(BodyId id) const {
    const BodySlot* b = m_impl->Body(id);
    return b && b->parked;
}

void PhysicsWorld::SetColliderParked(ColliderId id, bool parked) {
    Impl& im = *m_impl;
    ColliderSlot* c = im.Collider(id);
    if (!c || c->body >= 0 || !c->object || c->parked == parked) return;
    c->parked = parked;
    if (parked) {
        ParkObject(im, *c->object);
        ForgetPairs(im, [&](ColliderId other) { return other == id; });
    } else {
        UnparkObject(im, *c->object, Bit(c->layer), ColliderMask(*c, m_layers));
    }
}

bool PhysicsWorld::IsColliderParked(ColliderId id) const {
    const ColliderSlot* c = m_impl->Collider(id);
    if (!c) return false;
    if (c->body >= 0) return m_impl->bodies[c->body]->parked;
    return c->parked;
}

} // namespace bl
