/*
 * Ties a component's settings and its object's Transform to a body in the PhysicsWorld, from
 * creation through parking to removal. Mass, drag, gravity and the kinematic flag are stored here
 * and also forwarded when a body exists, and OnEnable builds a new body from the stored values;
 * velocities and forces are not stored and do nothing without a body. m_writtenPos and
 * m_writtenRot hold the pose last agreed between the two sides, which is how PushTransform notices
 * a move made by code and PullTransform skips needless writes.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"

namespace bl {

// RemoveBody clears m_id, so this acts only on a body that is still registered. The system must
// still exist at that point.
Rigidbody::~Rigidbody() {
    if (m_id && m_system) {
        m_system->World().RemoveBody(m_id);
        m_system->Untrack(this);
    }
}

namespace {
// Null until OnEnable has made a body, which turns the callers into no-ops or fallbacks. A parked
// body keeps its id, so calls still reach the world for it.
PhysicsWorld* WorldOf(PhysicsSystem* s, BodyId id) {
    return (s && id) ? &s->World() : nullptr;
}
} // namespace

void Rigidbody::SetMass(float kg) {
    // A zero, negative or non-finite mass is ignored and the former one stays.
    if (!std::isfinite(kg) || kg <= 0) return;
    m_mass = kg;
    if (auto* w = WorldOf(m_system, m_id)) w->SetMass(m_id, kg);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    m_isKinematic = kinematic;
    if (auto* w = WorldOf(m_system, m_id)) w->SetKinematic(m_id, kinematic);
}

void Rigidbody::SetUseGravity(bool useGravity) {
    m_useGravity = useGravity;
    if (auto* w = WorldOf(m_system, m_id)) w->SetUseGravity(m_id, useGravity);
}

void Rigidbody::SetDrag(float drag) {
    // fmax returns the other argument for NaN, so NaN becomes 0. The stored value is not capped,
    // only the one handed to the world: after SetDrag(2.5), Drag() returns 2.5 and the body gets
    // 1. SetDamping takes both drags, so the angular one is passed along unchanged.
    m_drag = std::fmax(0.0f, drag);
    if (auto* w = WorldOf(m_system, m_id))
        w->SetDamping(m_id, std::fmin(m_drag, 1.0f), std::fmin(m_angularDrag, 1.0f));
}

void Rigidbody::SetAngularDrag(float drag) {
    m_angularDrag = std::fmax(0.0f, drag);
    if (auto* w = WorldOf(m_system, m_id))
        w->SetDamping(m_id, std::fmin(m_drag, 1.0f), std::fmin(m_angularDrag, 1.0f));
}

Vec3 Rigidbody::Velocity() const {
    auto* w = WorldOf(m_system, m_id);
    return w ? w->Velocity(m_id) : Vec3(0, 0, 0);
}

void Rigidbody::SetVelocity(const Vec3& v) {
    if (auto* w = WorldOf(m_system, m_id)) w->SetVelocity(m_id, v);
}

Vec3 Rigidbody::AngularVelocity() const {
    auto* w = WorldOf(m_system, m_id);
    return w ? w->AngularVelocity(m_id) : Vec3(0, 0, 0);
}

void Rigidbody::SetAngularVelocity(const Vec3& av) {
    if (auto* w = WorldOf(m_system, m_id)) w->SetAngularVelocity(m_id, av);
}

Vec3 Rigidbody::Position() const {
    auto* w = WorldOf(m_system, m_id);
    return w ? w->Position(m_id) : transform()->Position();
}

Quat Rigidbody::Rotation() const {
    auto* w = WorldOf(m_system, m_id);
    return w ? w->Rotation(m_id) : transform()->Rotation();
}

// Without a body nothing moves, not even the Transform. For a kinematic body the Transform is
// written at once and read back into m_writtenPos, so that PushTransform does not take it for a
// second move; a dynamic body's Transform waits for PullTransform.
void Rigidbody::MovePosition(const Vec3& position) {
    if (auto* w = WorldOf(m_system, m_id)) {
        w->MovePosition(m_id, position);
        if (m_isKinematic) { // the Transform follows after the step; keep it from looking moved
            transform()->SetPosition(position);
            m_writtenPos = transform()->Position();
        }
    }
}

void Rigidbody::MoveRotation(const Quat& rotation) {
    if (auto* w = WorldOf(m_system, m_id)) {
        w->MoveRotation(m_id, rotation);
        if (m_isKinematic) {
            // Only the rotation is marked as written, so a position change still waiting in the
            // Transform is pushed as usual.
            transform()->SetRotation(rotation);
            m_writtenRot = transform()->Rotation();
        }
    }
}

void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
    if (auto* w = WorldOf(m_system, m_id)) w->AddForce(m_id, f, mode);
}

void Rigidbody::AddForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
    if (auto* w = WorldOf(m_system, m_id)) w->AddForceAtPosition(m_id, f, p, mode);
}

void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) {
    if (auto* w = WorldOf(m_system, m_id)) w->AddTorque(m_id, t, mode);
}

bool Rigidbody::IsSleeping() const {
    auto* w = WorldOf(m_system, m_id);
    return w && w->IsSleeping(m_id);
}

void Rigidbody::WakeUp() {
    if (auto* w = WorldOf(m_system, m_id)) w->WakeUp(m_id);
}

void Rigidbody::OnEnable() {
    if (gameObject()->IsDestroying()) return; // parked or never built: it goes this frame
    if (m_parked && m_system && m_system->World().IsValid(m_id)) {
        // Back from a deactivation: where the transform is now, at rest.
        m_parked = false;
        // Recorded before unparking, so the next PushTransform finds no difference and does not
        // set the pose again.
        m_writtenPos = transform()->Position();
        m_writtenRot = transform()->Rotation();
        m_system->World().SetBodyParked(m_id, false, m_writtenPos, m_writtenRot);
        m_system->Track(this);
        return;
    }
    m_parked = false;
    m_system = PhysicsSystem::Current();
    // With no current system the component stays without a body until it is enabled again.
    if (!m_system || m_id) return;
    BodyDesc d;
    d.Mass = m_mass;
    d.IsKinematic = m_isKinematic;
    d.UseGravity = m_useGravity;
    d.Position = transform()->Position();
    d.Rotation = transform()->Rotation();
    d.Layer = gameObject()->layer;
    d.LinearDamping = std::fmin(m_drag, 1.0f);
    d.AngularDamping = std::fmin(m_angularDrag, 1.0f);
    d.UserData = this;
    m_id = m_system->World().CreateBody(d);
    m_writtenPos = d.Position;
    m_writtenRot = d.Rotation;
    m_system->Track(this);
    // Comes last because the colliders refresh against a body that must already have its id.
    ReattachColliders();
}

void Rigidbody::OnDisable() {
    if (!m_system || !m_id || m_parked) return;
    // Only deactivation of the object or a parent parks the body. Disabling just this component,
    // or destroying it or its object, falls through to RemoveBody.
    if (!IsDestroying() && !gameObject()->IsDestroying() && !gameObject()->ActiveInHierarchy()) {
        // The object is deactivated (traffic leaving the player's range): the body and
        // its colliders stay in the world, meeting nothing, until it comes back.
        Park();
        return;
    }
    RemoveBody();
}

// Keeps m_id, which OnEnable needs to find the body again. Untrack pairs with the Track done
// there.
void Rigidbody::Park() {
    if (!m_system || !m_id || m_parked) return;
    m_parked = true;
    m_system->World().SetBodyParked(m_id, true);
    m_system->Untrack(this);
}

// May run twice, from OnDisable and then OnDestroy: the second call finds no id and returns. A
// parked body was already untracked by Park, hence the check on m_parked. The id is cleared before
// DetachColliders, so colliders created there do not meet a stale one.
void Rigidbody::RemoveBody() {
    if (!m_system || !m_id) return;
    m_system->World().RemoveBody(m_id); // its colliders go with it
    m_id = {};
    if (!m_parked) m_system->Untrack(this);
    m_parked = false;
    DetachColliders();
}

void Rigidbody::OnDestroy() {
    RemoveBody();
}

void Rigidbody::ReattachColliders() {
    // Colliders enabled before this body (static until now, or on an outer body).
    for (Collider* c : gameObject()->GetComponentsInChildren<Collider>())
        if (c->IsActiveAndEnabled()) c->Refresh();
}

void Rigidbody::DetachColliders() {
    for (Collider* c : gameObject()->GetComponentsInChildren<Collider>(true)) {
        // Colliders that belong to another body, such as one on a child object, keep their ids.
        if (c->m_body.Get() != this) continue;
        // The world dropped this collider together with the body, so the old id is dead and must
        // be cleared before Create.
        c->m_id = {};
        c->m_body = nullptr;
        if (c->IsActiveAndEnabled()) c->Create(); // still live: static or on an outer body
    }
}

// Needs a valid m_system and m_id. If the last agreed position is x = 1 and code sets x = 4, the
// body is sent to 4 and 4 is recorded, so an unchanged Transform pushes nothing next time.
void Rigidbody::PushTransform() {
    Transform* t = transform();
    Vec3 p = t->Position();
    Quat q = t->Rotation();
    if (p == m_writtenPos && q == m_writtenRot) return;
    PhysicsWorld& w = m_system->World();
    if (m_isKinematic) {
        w.MovePosition(m_id, p);
        w.MoveRotation(m_id, q);
    } else {
        w.SetPose(m_id, p, q);
    }
    m_writtenPos = p;
    m_writtenRot = q;
}

// Needs a valid m_system and m_id. An interpolated pose is recorded as written too; otherwise
// PushTransform would take the blended pose for a move by code and force it on the body.
void Rigidbody::PullTransform(bool interpolated) {
    PhysicsWorld& w = m_system->World();
    Vec3 p;
    Quat q;
    if (interpolated)
        w.InterpolatedPose(m_id, p, q);
    else {
        p = w.Position(m_id);
        q = w.Rotation(m_id);
    }
    // A resting or sleeping body leaves its Transform (and its change flag) alone.
    if (p == m_writtenPos && q == m_writtenRot) return;
    Transform* t = transform();
    t->SetPositionAndRotation(p, q);
    // Read back: a parent's transform may round the values.
    m_writtenPos = t->Position();
    m_writtenRot = t->Rotation();
}

} // namespace bl
