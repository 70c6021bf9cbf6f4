#pragma once
// Registers the toolkit behaviours for scene files: "AutoDesactive" (Delay,
// IgnoreTimeScale, DismissByAnimEvent, DismissWhenInvisible), "AutoDestroy"
// (delay) and "AnimationEvent".
namespace bl {
class ComponentRegistry;
}

void RegisterToolkitComponents(bl::ComponentRegistry& registry);
