#pragma once
// Registers the desktop controls (keyboard and game controller through the HUD).
namespace bl {
class ComponentRegistry;
}
void RegisterDesktopComponents(bl::ComponentRegistry& registry);
