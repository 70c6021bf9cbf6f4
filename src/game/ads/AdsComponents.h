#pragma once
// Registers the ads components that scene files may name.
namespace bl {
class ComponentRegistry;
}
void RegisterAdsComponents(bl::ComponentRegistry& registry);
