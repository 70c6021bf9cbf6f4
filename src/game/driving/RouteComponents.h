#pragma once
// Registers the route guidance and level prop components that level and world
// files may name (arrows, pedestrians, billboards and other prop behaviours), and
// the loader of the pedestrians' data asset.
namespace bl {
class ComponentRegistry;
}
void RegisterRouteComponents(bl::ComponentRegistry& registry);
