/*
 * Fills one registry with the component types of the engine's modules by calling their register
 * functions in turn.
 */
#include "engine/content/EngineComponents.h"

#include "engine/anim/AnimComponents.h"
#include "engine/audio/AudioComponents.h"
#include "engine/camera/CameraSystem.h"
#include "engine/content/ContentComponents.h"
#include "engine/minimap/MiniMap.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics2d/Physics2DComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/spline/PathMesh.h"
#include "engine/spline/SplineComponents.h"
#include "engine/traffic/TrafficController.h"
#include "engine/ui/ModelView.h"
#include "engine/ui/UIComponents.h"
#include "engine/vehicle/VehicleComponents.h"

namespace bl {

void RegisterEngineComponents(ComponentRegistry& r) {
    static ComponentRegistry* done = nullptr;
    // Only the last registry is remembered, by address. A repeated call with it returns here,
    // while a different registry goes through the full registration.
    if (done == &r) return;
    // Set before the calls below, so a nested call for the same registry would return at once
    // instead of recursing.
    done = &r;
    RegisterCoreComponents(r);
    RegisterAudioComponents(r);
    RegisterRenderComponents(r);
    RegisterUIComponents(r);
    RegisterAnimComponents(r);
    RegisterCameraComponents(r);
    RegisterSplineComponents(r);
    RegisterPathMeshComponents(r);
    RegisterPhysicsComponents(r);
    RegisterPhysics2DComponents(r);
    RegisterVehicleComponents(r);
    RegisterMiniMapComponents(r);
    RegisterModelViewComponents(r);
    RegisterTrafficComponents(r);
    RegisterContentComponents(r);
}

} // namespace bl
