#pragma once
// Base of the collider components. A collider belongs to the nearest Rigidbody on
// its object or a parent (becoming a child shape of that body, at its pose relative
// to the body when it was enabled), or is static when there is none. Triggers do not
// block; they report enter/stay/exit instead. Sizes are scaled by the object's
// world scale, and the object's layer is read, when the collider (or its Rigidbody)
// is enabled; change either later and call Refresh(). A static collider follows its
// object's position and rotation every tick (checked only after the transform moved).
//
// Trigger and collision notifications go to the enabled behaviours on the
// collider's object and on its parents up to the object owning its Rigidbody, on
// both sides of the pair, after the physics step's poses have been written back.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsWorld.h"

namespace bl {

class Behaviour;
class PhysicsSystem;
class Rigidbody;

class Collider : public Component, private IContactListener {
public:
    ~Collider() override;

    bool IsTrigger() const { return m_isTrigger; }
    void SetIsTrigger(bool trigger);
    // Centre in the collider object's local space (scaled with it).
    Vec3 Center() const { return m_center; }
    void SetCenter(const Vec3& center);
    float Friction() const { return m_friction; }
    void SetFriction(float friction);
    float Bounciness() const { return m_bounciness; }
    void SetBounciness(float bounciness);
    // A static collider that raycasts and sphere casts find but nothing touches (see
    // ColliderDesc::QueryOnly): the camera keeps out of it, the bus drives through it.
    bool IsQueryOnly() const { return m_queryOnly; }
    void SetQueryOnly(bool queryOnly);

    Rigidbody* AttachedRigidbody() const { return m_body.Get(); }
    ColliderId Id() const { return m_id; }
    // Rebuilds the physics shape from the current transforms and sizes.
    void Refresh();

    // The component behind a physics collider handle (none if it is not a component's).
    static Collider* FromId(const PhysicsWorld& world, ColliderId id);

protected:
    Collider() = default;
    // Fills the shape part of `desc` (sizes before scaling); false = nothing to build.
    virtual bool FillShape(ColliderDesc& desc) const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsSystem;
    friend class Rigidbody;
    void Create();
    void Remove();
    // A static collider out of the world's contacts, kept until enabled again or removed.
    void Park();
    // True when this collider's object is being deactivated together with the
    // object of the body it belongs to (or it has no body): it can park with it.
    bool CanPark() const;
    void SyncStaticPose(); // static colliders follow their transform
    template <class F> void ForEachReceiver(F&& fn);

    void OnTriggerEnter(ColliderId self, ColliderId other) override;
    void OnTriggerStay(ColliderId self, ColliderId other) override;
    void OnTriggerExit(ColliderId self, ColliderId other) override;
    void OnCollisionEnter(const CollisionEvent& event) override;

    bool m_isTrigger = false;
    bool m_queryOnly = false;
    Vec3 m_center{0, 0, 0};
    float m_friction = 0.6f;
    float m_bounciness = 0.0f;

    PhysicsSystem* m_system = nullptr;
    ColliderId m_id;
    Ref<Rigidbody> m_body;
    Vec3 m_lastPos{0, 0, 0};
    Quat m_lastRot{1, 0, 0, 0};
    uint64_t m_lastVersion = 0; // transform version m_lastPos/m_lastRot were read at
    // Deactivated with its object: kept in the world, parked (see PhysicsWorld::SetBodyParked).
    bool m_parked = false;
};

} // namespace bl
