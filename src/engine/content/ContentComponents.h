#pragma once
namespace bl {
class ComponentRegistry;
// FallZone, WheelVisual: the pieces the shipped worlds and bus templates name.
void RegisterContentComponents(ComponentRegistry& registry);
} // namespace bl
