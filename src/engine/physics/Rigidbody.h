#pragma once
// A physics body for its object. The body's origin is the object's origin and its
// centre of mass. After every physics step the object's Transform takes the body's
// pose; moving the Transform from code teleports a dynamic body and drives a
// kinematic one (swept over the next step, so it pushes and triggers). With
// Interpolate on, the Transform shows the pose blended between the last two steps
// for rendering between steps.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace bl {

class PhysicsSystem;

class Rigidbody : public Component {
public:
    ~Rigidbody() override;
    std::string_view TypeName() const override { return "Rigidbody"; }

    float Mass() const { return m_mass; } // kg
    void SetMass(float kg);
    bool IsKinematic() const { return m_isKinematic; }
    void SetIsKinematic(bool kinematic);
    bool UseGravity() const { return m_useGravity; }
    void SetUseGravity(bool useGravity);
    float Drag() const { return m_drag; } // linear damping, 0..1 per second
    void SetDrag(float drag);
    float AngularDrag() const { return m_angularDrag; }
    void SetAngularDrag(float drag);
    bool Interpolate = false;

    Vec3 Velocity() const; // m/s
    void SetVelocity(const Vec3& v);
    Vec3 AngularVelocity() const; // rad/s
    void SetAngularVelocity(const Vec3& w);
    Vec3 Position() const; // the body's pose after the last step
    Quat Rotation() const;
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    bool IsSleeping() const;
    void WakeUp();

    BodyId Id() const { return m_id; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsSystem;
    void RemoveBody();
    // Out of the simulation but kept in the world, meeting nothing, until enabled again
    // or removed.
    void Park();
    void ReattachColliders();
    void DetachColliders();
    // Transform <-> body, called by the system around each step.
    void PushTransform();
    void PullTransform(bool interpolated);

    float m_mass = 1;
    bool m_isKinematic = false;
    bool m_useGravity = true;
    float m_drag = 0;
    float m_angularDrag = 0.05f;

    PhysicsSystem* m_system = nullptr;
    BodyId m_id;
    Vec3 m_writtenPos{0, 0, 0};
    Quat m_writtenRot{1, 0, 0, 0};
    bool m_parked = false; // deactivated with its object: kept in the world, parked
};

} // namespace bl
