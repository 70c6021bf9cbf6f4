#pragma once
// Shared set-up of the content tests: every component type the sample content
// uses, registered once per process, and small helpers to find what a level built.
#include "engine/audio/AudioComponents.h"
#include "engine/camera/CameraSystem.h"
#include "engine/content/EngineComponents.h"
#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/minimap/MiniMap.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/spline/PathMesh.h"
#include "engine/spline/SplineComponents.h"
#include "engine/traffic/TrafficController.h"
#include "engine/ui/UIComponents.h"
#include "engine/vehicle/VehicleComponents.h"

namespace contenttest {

inline void RegisterAll() {
    bl::RegisterEngineComponents(bl::ComponentRegistry::Get());
}

// The build's asset folder (authored files are copied there next to the generated sounds).
inline void UseBuildAssets() {
    bl::Paths::SetAssetRoot(BUSLINE_BUILD_ASSETS);
    bl::Resources::ClearCache();
}

} // namespace contenttest
