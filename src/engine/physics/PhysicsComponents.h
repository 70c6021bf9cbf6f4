#pragma once
namespace bl {
class ComponentRegistry;
// Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider.
void RegisterPhysicsComponents(ComponentRegistry& registry);
} // namespace bl
