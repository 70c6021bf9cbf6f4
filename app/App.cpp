#include "App.h"

#include <csignal>
#include <iostream>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PersistentStore.h"

namespace {

volatile std::sig_atomic_t g_interrupted = 0;
void OnInterrupt(int) { g_interrupted = 1; }

// A scene the app cannot run without failed to load: report it and stop.
struct FatalLoad {
    bool failed = false;
    std::string message;
};

bool OpenProfile(const AppOptions& o) {
    std::filesystem::path path = o.profile.empty() ? bl::PersistentStore::DefaultPath() : std::filesystem::path(o.profile);
    auto store = bl::PersistentStore::Open(path);
    if (!store) {
        std::cerr << "busline: cannot open the profile " << path << "\n";
        return false;
    }
    bl::PersistentStore::SetCurrent(std::move(store));
    return true;
}

} // namespace

int RunGame(const AppOptions& o) {
    if (o.verbose) bl::Log::SetMinLevel(bl::LogLevel::Debug);
    if (!o.assets.empty()) bl::Paths::SetAssetRoot(o.assets);
    if (o.seed >= 0) bl::Random::Seed(static_cast<std::uint32_t>(o.seed));
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);

    if (!OpenProfile(o)) return 1;
    bl::Engine engine;
    RegisterAllComponents();
    RegisterBuiltScenes();
    bl::AudioSystem::Init(bl::AudioBackendKind::Null);

    FatalLoad fatal;
    auto onFail = bl::SceneManager::LoadFailed().Connect([&](const std::string& name, const bl::LoadResult& r) {
        if (name == kBootScene || name == "Main") {
            fatal.failed = true;
            fatal.message = r.ToString();
        }
    });

    const std::string first = o.scene.empty() ? kBootScene : o.scene;
    bl::LoadResult r = bl::SceneManager::LoadSceneNow(first);
    if (!r.Ok()) {
        std::cerr << "busline: cannot load the scene '" << first << "':\n" << r.ToString() << "\n";
        return 1;
    }

    const float dt = static_cast<float>(o.fixedDt > 0 ? o.fixedDt : 1.0 / 60.0);
    long frame = 0;
    while (!g_interrupted) {
        if (o.frames >= 0 && frame >= o.frames) break;
        if (o.seconds >= 0 && bl::Time::TimeSinceStart() >= o.seconds) break;
        engine.Step(dt);
        ++frame;
        if (fatal.failed) {
            std::cerr << "busline: cannot load the scene 'Main':\n" << fatal.message << "\n";
            return 1;
        }
    }
    bl::Log::Infof("busline: stopped after {} frames, {:.2f} s of game time", frame, bl::Time::TimeSinceStart());
    bl::AudioSystem::Shutdown();
    return 0;
}
