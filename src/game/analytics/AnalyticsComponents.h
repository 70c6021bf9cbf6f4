#pragma once
// Registers the analytics components that scene files may name.
namespace bl {
class ComponentRegistry;
}
void RegisterAnalyticsComponents(bl::ComponentRegistry& registry);
