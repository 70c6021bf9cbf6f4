/*
 * Describes the physics components to the component registry under string names. Each Register
 * call passes a callback that fills a FieldSet: Property ties a name to a getter and setter, Field
 * ties it straight to a data member. The collider callbacks first run one shared template for the
 * settings held by Collider, then add the entries of their own shape.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/ComponentRegistry.h"

namespace bl {

namespace {

// A template because each collider type has its own FieldSet<T>, while the accessors belong to the
// base Collider. T is dependent here, so the calls need the `template` keyword; the lambdas below
// work on a concrete FieldSet and do not.
template <class T> void ColliderFields(FieldSet<T>& f) {
    f.template Property<bool>("isTrigger", &Collider::IsTrigger, &Collider::SetIsTrigger);
    f.template Property<bool>("queryOnly", &Collider::IsQueryOnly, &Collider::SetQueryOnly);
    f.template Property<Vec3>("center", &Collider::Center, &Collider::SetCenter);
    f.template Property<float>("friction", &Collider::Friction, &Collider::SetFriction);
    f.template Property<float>("bounciness", &Collider::Bounciness, &Collider::SetBounciness);
}

} // namespace

void RegisterPhysicsComponents(ComponentRegistry& registry) {
    registry.Register<Rigidbody>("Rigidbody", [](FieldSet<Rigidbody>& f) {
        f.Property<float>("mass", &Rigidbody::Mass, &Rigidbody::SetMass);
        f.Property<bool>("isKinematic", &Rigidbody::IsKinematic, &Rigidbody::SetIsKinematic);
        f.Property<bool>("useGravity", &Rigidbody::UseGravity, &Rigidbody::SetUseGravity);
        f.Property<float>("drag", &Rigidbody::Drag, &Rigidbody::SetDrag);
        f.Property<float>("angularDrag", &Rigidbody::AngularDrag, &Rigidbody::SetAngularDrag);
        // Bound to the member itself, so no setter runs on a write; PhysicsSystem::Animate reads
        // the flag again on its next pass.
        f.Field("interpolate", &Rigidbody::Interpolate);
    });
    registry.Register<BoxCollider>("BoxCollider", [](FieldSet<BoxCollider>& f) {
        ColliderFields(f);
        f.Property<Vec3>("size", &BoxCollider::Size, &BoxCollider::SetSize);
    });
    registry.Register<SphereCollider>("SphereCollider", [](FieldSet<SphereCollider>& f) {
        ColliderFields(f);
        f.Property<float>("radius", &SphereCollider::Radius, &SphereCollider::SetRadius);
    });
    registry.Register<CapsuleCollider>("CapsuleCollider", [](FieldSet<CapsuleCollider>& f) {
        ColliderFields(f);
        f.Property<float>("radius", &CapsuleCollider::Radius, &CapsuleCollider::SetRadius);
        f.Property<float>("height", &CapsuleCollider::Height, &CapsuleCollider::SetHeight);
        f.Property<int>("direction", &CapsuleCollider::Direction, &CapsuleCollider::SetDirection);
    });
    registry.Register<MeshCollider>("MeshCollider", [](FieldSet<MeshCollider>& f) {
        ColliderFields(f);
        f.Property<std::vector<Vec3>>("vertices", &MeshCollider::Vertices, &MeshCollider::SetVertices);
        f.Property<std::vector<std::uint32_t>>("indices", &MeshCollider::Indices, &MeshCollider::SetIndices);
    });
}

} // namespace bl
