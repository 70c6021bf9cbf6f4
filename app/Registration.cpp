#include "App.h"

#include "engine/audio/AudioComponents.h"
#include "engine/scene/ComponentRegistry.h"

void RegisterAllComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = bl::ComponentRegistry::Get();
    bl::RegisterCoreComponents(r);
    bl::RegisterAudioComponents(r);
}

void RegisterBuiltScenes() {}
