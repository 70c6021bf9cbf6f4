#pragma once
namespace bl {
class ComponentRegistry;
// Registers every engine component type (and the resource loaders that come with
// them) that scene and template files may name. Safe to call more than once.
void RegisterEngineComponents(ComponentRegistry& registry);
} // namespace bl
