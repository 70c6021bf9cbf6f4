#pragma once
// "Sandbox": a drivable test scene built in code. It adds the world scene, creates
// the level and the bus at the level's start marker, drives the bus from the
// keyboard (KeyboardDriver), follows it with a virtual camera and shows a minimap in
// the top-right corner (M toggles the full-screen map). Run: busline --scene Sandbox.
namespace bl {

inline constexpr const char* kSandboxScene = "Sandbox";
inline constexpr const char* kSandboxWorld = "World_01";
inline constexpr const char* kSandboxLevel = "Level/Level_001";
inline constexpr const char* kSandboxBus = "cars/Bus_01";

// Registers the "Sandbox" scene builder with the SceneManager, and KeyboardDriver
// with the component registry (so a copied sandbox bus keeps its driver).
void RegisterSandboxScene();

} // namespace bl
