#include "App.h"

#include "engine/audio/AudioComponents.h"
#include "engine/camera/CameraSystem.h"
#include "engine/render/RenderComponents.h"
#include "engine/spline/SplineComponents.h"
#include "game/core/GameCoreComponents.h"
#include "engine/scene/ComponentRegistry.h"

void RegisterAllComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = bl::ComponentRegistry::Get();
    bl::RegisterCoreComponents(r);
    bl::RegisterAudioComponents(r);
    bl::RegisterRenderComponents(r);
    bl::RegisterCameraComponents(r);
    bl::RegisterSplineComponents(r);
    RegisterGameCoreComponents(r);
}

void RegisterBuiltScenes() {}
