#pragma once
// Registers the driving components that scene files may name.
namespace bl {
class ComponentRegistry;
}
void RegisterDrivingComponents(bl::ComponentRegistry& registry);
