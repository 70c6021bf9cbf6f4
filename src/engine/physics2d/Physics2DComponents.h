#pragma once
// Registers "Rigidbody2D" (fields "mass", "gravityScale", "drag", "velocity").
namespace bl {

class ComponentRegistry;

void RegisterPhysics2DComponents(ComponentRegistry& registry);

} // namespace bl
