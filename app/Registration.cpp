#include "App.h"

#include "engine/anim/AnimComponents.h"
#include "engine/audio/AudioComponents.h"
#include "engine/camera/CameraSystem.h"
#include "engine/content/Sandbox.h"
#include "engine/minimap/MiniMap.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics2d/Physics2DComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/spline/PathMesh.h"
#include "engine/spline/SplineComponents.h"
#include "engine/traffic/TrafficController.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UiGallery.h"
#include "engine/vehicle/VehicleComponents.h"
#include "game/core/GameCoreComponents.h"
#include "game/framework/ToolkitComponents.h"

void RegisterAllComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = bl::ComponentRegistry::Get();
    bl::RegisterCoreComponents(r);
    bl::RegisterAudioComponents(r);
    bl::RegisterRenderComponents(r);
    bl::RegisterUIComponents(r);
    bl::RegisterAnimComponents(r);
    bl::RegisterCameraComponents(r);
    bl::RegisterSplineComponents(r);
    bl::RegisterPathMeshComponents(r);
    bl::RegisterPhysicsComponents(r);
    bl::RegisterPhysics2DComponents(r);
    bl::RegisterVehicleComponents(r);
    bl::RegisterMiniMapComponents(r);
    bl::RegisterTrafficComponents(r);
    bl::RegisterContentComponents(r);
    RegisterGameCoreComponents(r);
    RegisterToolkitComponents(r);
}

void RegisterBuiltScenes() {
    bl::RegisterUiGalleryScene();
    bl::RegisterSandboxScene();
}
