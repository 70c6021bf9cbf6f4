#pragma once
namespace bl {
class ComponentRegistry;
// Spline, PathFollower (and PathMesh once rendering is wired).
void RegisterSplineComponents(ComponentRegistry& registry);
} // namespace bl
