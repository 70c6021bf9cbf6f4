#pragma once
// Registers the screens components that scene files may name.
namespace bl {
class ComponentRegistry;
}
void RegisterScreensComponents(bl::ComponentRegistry& registry);
