#pragma once
// Registers the driving HUD's components (wheel, gear control, HUD, tutorial overlay).
namespace bl {
class ComponentRegistry;
}
void RegisterHudComponents(bl::ComponentRegistry& registry);
