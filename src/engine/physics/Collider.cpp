/*
 * Builds a collider's shape in the physics world, parks or removes it, and hands contact events to
 * behaviours. Create stores the world's handle in m_id and Remove clears it; Refresh runs both,
 * since changed settings reach the world only through a new shape. With m_id set, an empty m_body
 * means a static collider, which PhysicsSystem tracks so that it can follow its transform.
 * Disabling either parks the shape, keeping m_id for the next OnEnable, or removes it.
 */
#include "engine/physics/Collider.h"

#include <cmath>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace bl {

Collider::~Collider() {
    Remove();
}

Collider* Collider::FromId(const PhysicsWorld& world, ColliderId id) {
    // The cast relies on Create storing a Collider pointer as the user data; a shape without user
    // data gives null.
    return static_cast<Collider*>(world.ColliderUserData(id));
}

void Collider::SetIsTrigger(bool trigger) {
    if (m_isTrigger == trigger) return;
    m_isTrigger = trigger;
    Refresh();
}

void Collider::SetQueryOnly(bool queryOnly) {
    if (m_queryOnly == queryOnly) return;
    m_queryOnly = queryOnly;
    Refresh();
}

void Collider::SetCenter(const Vec3& center) {
    m_center = center;
    Refresh();
}

void Collider::SetFriction(float friction) {
    m_friction = friction;
    Refresh();
}

void Collider::SetBounciness(float bounciness) {
    m_bounciness = bounciness;
    Refresh();
}

void Collider::Refresh() {
    // With no shape and the collider disabled there is nothing to rebuild; the next Create reads
    // the new values. A parked collider still has an id, so its shape is removed here and OnEnable
    // builds another.
    if (!m_id && !IsActiveAndEnabled()) return;
    Remove();
    if (IsActiveAndEnabled()) Create();
}

void Collider::OnEnable() {
    if (gameObject()->IsDestroying()) return; // parked or never built: it goes this frame
    if (m_parked) {
        m_parked = false;
        // The id can have gone stale while parked, for example through Refresh; then the code
        // below forgets it and builds from scratch.
        if (m_system && m_system->World().IsValid(m_id)) {
            if (!m_body) {
                // A static collider: where its transform is now.
                Transform* t = transform();
                m_lastPos = t->Position();
                m_lastRot = t->Rotation();
                m_lastVersion = t->Version();
                // A parked static is untracked, so its moves went unnoticed. The pose is set
                // before unparking so that it does not come back at its old place.
                m_system->World().SetStaticPose(m_id, t->TransformPoint(m_center), m_lastRot);
                m_system->World().SetColliderParked(m_id, false);
                m_system->TrackStatic(this);
            }
            return; // a body's collider comes back with its body
        }
        m_id = {};
        m_body = nullptr;
    }
    Create();
}

void Collider::OnDisable() {
    if (m_parked) return;
    // Switching off just this component leaves its object active, so CanPark refuses and the shape
    // is removed.
    if (m_id && CanPark()) {
        // Deactivated with its object: parked in the world rather than rebuilt later.
        Park();
        return;
    }
    Remove();
}

void Collider::Park() {
    if (m_parked || !m_system || !m_id) return;
    m_parked = true;
    // For a body's collider only the flag is set: the shape stays attached, and m_id is kept for
    // OnEnable.
    if (!m_body) {
        m_system->World().SetColliderParked(m_id, true);
        m_system->UntrackStatic(this);
    }
}

void Collider::OnDestroy() {
    m_parked = false;
    Remove();
}

bool Collider::CanPark() const {
    GameObject* go = gameObject();
    if (!m_system || IsDestroying() || go->IsDestroying() || go->ActiveInHierarchy()) return false;
    if (!m_body) return true;
    // The body's object must be going inactive too; an ancestor or the body's object
    // itself switched off means the whole car leaves together.
    GameObject* bodyGo = m_body->gameObject();
    if (bodyGo->IsDestroying()) return false;
    // Switching off only a child object finds every object from the body upwards still on, so the
    // child's shape is removed from the body instead of parked.
    for (Transform* t = bodyGo->transform(); t; t = t->Parent())
        if (!t->gameObject()->ActiveSelf()) return true;
    return false;
}

void Collider::Create() {
    if (m_id) return;
    m_system = PhysicsSystem::Current();
    if (!m_system) return;
    ColliderDesc d;
    // Nothing to build leaves m_id empty, so a later Refresh can try again.
    if (!FillShape(d)) return;
    Transform* t = transform();
    d.Scale = t->LossyScale();
    d.IsTrigger = m_isTrigger;
    d.QueryOnly = m_queryOnly;
    d.Friction = m_friction;
    d.Restitution = m_bounciness;
    d.Listener = this;
    d.UserData = this;
    d.Layer = gameObject()->layer;
    const Vec3 centerWorld = t->TransformPoint(m_center);
    const Quat rotWorld = t->Rotation();

    Rigidbody* rb = nullptr;
    for (Transform* p = t; p && !rb; p = p->Parent()) {
        Rigidbody* r = p->gameObject()->GetComponent<Rigidbody>();
        // A Rigidbody without an id is passed over and the search goes on upwards; if none has
        // one, the collider becomes static.
        if (r && r->Id()) rb = r;
    }
    PhysicsWorld& world = m_system->World();
    if (rb) {
        Transform* bt = rb->transform();
        // Turns the world offset into the body's axes. With the body at (10, 0, 0) turned 90
        // degrees about +Y and the collider centre at (10, 0, -2), the offset (0, 0, -2) becomes
        // (2, 0, 0).
        Quat inv = glm::inverse(bt->Rotation());
        d.Center = inv * (centerWorld - bt->Position());
        d.Rotation = inv * rotWorld;
        m_id = world.AddCollider(rb->Id(), d);
        m_body = rb;
    } else {
        d.Center = centerWorld;
        d.Rotation = rotWorld;
        m_id = world.AddCollider({}, d);
        m_body = nullptr;
        // The remembered pose is the one the shape was built with, so SyncStaticPose has nothing
        // to do until the transform changes.
        if (m_id) {
            m_lastPos = t->Position();
            m_lastRot = rotWorld;
            m_lastVersion = t->Version();
            m_system->TrackStatic(this);
        }
    }
}

void Collider::Remove() {
    if (!m_system) return;
    if (m_id) {
        m_system->World().RemoveCollider(m_id);
        if (!m_body) m_system->UntrackStatic(this);
    }
    // Cleared last, because the id and the body decide the steps above. An empty id makes a second
    // Remove, as from OnDestroy and then the destructor, harmless.
    m_id = {};
    m_body = nullptr;
}

void Collider::SyncStaticPose() {
    Transform* t = transform();
    // Most statics never move: skip reading the pose while the transform is unchanged.
    if (t->Version() == m_lastVersion) return;
    // Stored before the pose comparison, so a change that leaves position and rotation equal is
    // compared only once.
    m_lastVersion = t->Version();
    Vec3 p = t->Position();
    Quat q = t->Rotation();
    if (p == m_lastPos && q == m_lastRot) return;
    m_lastPos = p;
    m_lastRot = q;
    m_system->World().SetStaticPose(m_id, t->TransformPoint(m_center), q);
}

template <class F> void Collider::ForEachReceiver(F&& fn) {
    // A static collider stops at its own object, so its parents are not notified.
    GameObject* stop = m_body ? m_body->gameObject() : gameObject();
    for (Transform* t = transform(); t; t = t->Parent()) {
        GameObject* go = t->gameObject();
        const auto& comps = go->Components();
        // Indexing with the size read each time keeps the loop valid if a callback adds
        // components.
        for (std::size_t i = 0; i < comps.size(); ++i) {
            auto* b = dynamic_cast<Behaviour*>(comps[i].get());
            if (b && !b->IsDestroying() && b->IsActiveAndEnabled()) fn(*b);
        }
        if (go == stop) break;
    }
}

void Collider::OnTriggerEnter(ColliderId, ColliderId other) {
    Ref<Collider> o = FromId(m_system->World(), other);
    // The other collider is tested again for each receiver, as an earlier one may have destroyed
    // it.
    ForEachReceiver([&](Behaviour& b) {
        if (o) b.OnTriggerEnter(*o);
    });
}

void Collider::OnTriggerStay(ColliderId, ColliderId other) {
    Ref<Collider> o = FromId(m_system->World(), other);
    ForEachReceiver([&](Behaviour& b) {
        if (o) b.OnTriggerStay(*o);
    });
}

void Collider::OnTriggerExit(ColliderId, ColliderId other) {
    Ref<Collider> o = FromId(m_system->World(), other);
    ForEachReceiver([&](Behaviour& b) {
        if (o) b.OnTriggerExit(*o);
    });
}

void Collider::OnCollisionEnter(const CollisionEvent& e) {
    Ref<Collider> o = FromId(m_system->World(), e.Other);
    // Checked before the loop too, because filling the collision reads through the pointer.
    if (!o) return;
    Collision c;
    c.Self = this;
    c.Other = o.Get();
    c.OtherRigidbody = o->AttachedRigidbody();
    c.OtherObject = o->gameObject();
    c.RelativeVelocity = e.RelativeVelocity;
    c.Contacts = e.Contacts;
    ForEachReceiver([&](Behaviour& b) {
        if (o) b.OnCollisionEnter(c);
    });
}

} // namespace bl
