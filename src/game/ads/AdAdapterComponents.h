#pragma once
// Registers the network adapters with the mediation controller (in creation order:
// AdMob, FBAd, PylonAd) and the banner components scene files may name.
namespace bl {
class ComponentRegistry;
}
void RegisterAdAdapterComponents(bl::ComponentRegistry& registry);
