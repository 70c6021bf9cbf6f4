#pragma once
// Registers the render components (MeshRenderer, SpriteRenderer, ParticleSystem,
// Camera, Light, SceneLighting) and the Texture/Material resource loaders.
namespace bl {

class ComponentRegistry;
void RegisterRenderComponents(ComponentRegistry& registry);

} // namespace bl
