#pragma once
// Registers "Animator" (fields "controller": controller path, "unscaledTime") and
// "Animation" (fields "clip": default clip path, "clips": list of clip paths,
// "playAutomatically", "unscaledTime"), and the loaders for AnimationClip and
// AnimatorController assets (assets/anim/*.json).
namespace bl {

class ComponentRegistry;

void RegisterAnimComponents(ComponentRegistry& registry);

} // namespace bl
