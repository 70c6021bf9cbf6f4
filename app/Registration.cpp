#include "App.h"

#include "engine/content/EngineComponents.h"
#include "engine/content/Sandbox.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/UiGallery.h"
#include "game/core/GameCoreComponents.h"
#include "game/framework/ToolkitComponents.h"

void RegisterAllComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = bl::ComponentRegistry::Get();
    bl::RegisterEngineComponents(r);
    RegisterGameCoreComponents(r);
    RegisterToolkitComponents(r);
}

void RegisterBuiltScenes() {
    bl::RegisterUiGalleryScene();
    bl::RegisterSandboxScene();
}
