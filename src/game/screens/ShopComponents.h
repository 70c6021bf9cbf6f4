#pragma once
// Registers the skin shop's components (ShopScreen, CarSkinItemUI) and button actions.
namespace bl {
class ComponentRegistry;
}

void RegisterShopComponents(bl::ComponentRegistry& registry);
