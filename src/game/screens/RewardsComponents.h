#pragma once
// Registers the wallet, reward, settings and skip components that scene files may name.
namespace bl {
class ComponentRegistry;
}
void RegisterRewardsComponents(bl::ComponentRegistry& registry);
