/*
 * Loads and unloads scenes by name, from a registered builder function or a JSON file, and reports
 * the outcome through signals. LoadScene queues LoadSceneNow for the next frame, while
 * LoadSceneAsync spreads a file scene over a chain of StepLoad calls. Both routes end a successful
 * load in Announce. The scene under construction is made the active one while its objects are
 * created, because new objects land in the active scene. Work that waits for a later frame keeps a
 * scene's handle and looks it up again, since the scene may be gone by then.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneFormat.h"

namespace bl {

std::string_view LoadSceneModeName(LoadSceneMode mode) {
    switch (mode) {
    case LoadSceneMode::Single:
        return "Single";
    case LoadSceneMode::Additive:
        return "Additive";
    }
    // Reached only by a value cast from outside the two enumerators.
    return "Single";
}

namespace {

struct State {
    // The transparent comparer std::less<> lets Exists look up a string_view without building a
    // std::string.
    std::map<std::string, SceneManager::Builder, std::less<>> builders;
    Signal<Scene*, LoadSceneMode> loaded;
    Signal<const SceneInfo&> unloaded;
    Signal<Scene*, Scene*> activeChanged;
    Signal<const std::string&, const LoadResult&> failed;
};

// Constructed on first use, so a builder registered during static initialisation does not depend
// on the order in which source files initialise.
State& S() {
    static State s;
    return s;
}

// Callers take an empty path to mean that the name has no file.
std::filesystem::path SceneFile(std::string_view name) {
    return Resources::Resolve("scenes/" + std::string(name), {".json"});
}

void UnloadNow(Scene* scene) {
    // Listeners run after the scene is removed, so its name and handle are copied first and no
    // Scene pointer is passed on.
    SceneInfo info{scene->Name(), scene->Handle()};
    Engine::Current().RemoveScene(scene);
    S().unloaded.Emit(info);
}

void UnloadAllButPersistent() {
    auto& engine = Engine::Current();
    // The list is read again on each pass because every unload shortens it.
    while (!engine.Scenes().empty())
        UnloadNow(engine.Scenes().back().get());
}

// Returns null once the scene has been removed, which is how deferred work notices an unload.
Scene* FindByHandle(int handle) {
    for (auto& s : Engine::Current().Scenes())
        if (s->Handle() == handle) return s.get();
    return nullptr;
}

// The end of every load: the clock, the active scene and the notifications.
void Announce(Scene* scene, LoadSceneMode mode, Scene* previousActive) {
    auto& engine = Engine::Current();
    scene->loadedAtTime = engine.GetClock().time;
    // An additive load leaves the active scene and the level clock as they were.
    if (mode == LoadSceneMode::Single) {
        engine.SetActiveScene(scene);
        engine.GetClock().levelLoadTime = engine.GetClock().time;
    }
    Log::Debugf("scene loaded: {} ({})", scene->Name(), LoadSceneModeName(mode));
    S().loaded.Emit(scene, mode);
    if (engine.ActiveScene() != previousActive) S().activeChanged.Emit(previousActive, engine.ActiveScene());
}

} // namespace

void SceneManager::RegisterBuilder(const std::string& name, Builder builder) {
    // Registering a name a second time replaces the earlier builder.
    S().builders[name] = std::move(builder);
}

bool SceneManager::Exists(std::string_view name) {
    return S().builders.count(name) || !SceneFile(name).empty();
}

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    // The name is captured by value because the caller's string may be gone when the next frame
    // starts. The caller has returned by then too, so an error can only go to the log and the
    // failed signal.
    Engine::Current().AtNextFrameStart([name, mode] {
        LoadResult r = LoadSceneNow(name, mode);
        if (!r.Ok()) {
            Log::Error(r.ToString());
            S().failed.Emit(name, r);
        }
    });
}

// A builder wins over a file of the same name. In Single mode the old scenes go before a builder
// runs, but only after a file has been built successfully.
LoadResult SceneManager::LoadSceneNow(const std::string& name, LoadSceneMode mode) {
    auto& engine = Engine::Current();
    LoadResult result;
    // Read before anything is unloaded, so that Announce can tell whether the load changed the
    // active scene.
    Scene* previousActive = engine.ActiveScene();
    auto builder = S().builders.find(name);
    Scene* scene = nullptr;
    if (builder != S().builders.end()) {
        // Code-built scenes wake their objects as they create them, so the old
        // scenes must be gone first.
        if (mode == LoadSceneMode::Single) UnloadAllButPersistent();
        scene = engine.CreateScene(name);
        Scene* keepActive = engine.ActiveScene();
        engine.SetActiveScene(scene); // objects created by the builder land here
        result = builder->second(*scene);
        if (!result.Ok()) {
            engine.RemoveScene(scene);
            // After a Single load there is nothing to go back to, as the old scenes were unloaded
            // before the builder ran.
            if (mode == LoadSceneMode::Additive) engine.SetActiveScene(keepActive);
            return result;
        }
        if (mode == LoadSceneMode::Additive) engine.SetActiveScene(keepActive);
    } else {
        auto file = SceneFile(name);
        if (file.empty()) {
            result.errors.push_back(
                {"scenes/" + name + ".json", "", "no scene named '" + name + "' (no builder and no file)"});
            return result;
        }
        nlohmann::json doc;
        // Parsing comes before CreateScene, so a syntax error leaves no half-made scene to remove.
        if (!SceneFormat::ParseFile(file.string(), doc, result)) return result;
        scene = engine.CreateScene(name);
        Scene* keepActive = engine.ActiveScene();
        engine.SetActiveScene(scene);
        if (mode == LoadSceneMode::Single) {
            // Build first, so a broken file leaves the running scenes alone.
            result = SceneFormat::BuildScene(doc, file.string(), *scene);
            if (!result.Ok()) {
                engine.RemoveScene(scene);
                engine.SetActiveScene(keepActive);
                return result;
            }
            // Going backwards keeps the remaining indices valid while entries are removed: with
            // [A, B, new], index 2 is skipped, then B at 1 and A at 0 are unloaded.
            for (size_t i = engine.Scenes().size(); i-- > 0;) {
                Scene* s = engine.Scenes()[i].get();
                if (s != scene) UnloadNow(s);
            }
        } else {
            result = SceneFormat::BuildScene(doc, file.string(), *scene);
            // Restored before the result is checked, so success and failure both leave the earlier
            // scene active.
            engine.SetActiveScene(keepActive);
            if (!result.Ok()) {
                engine.RemoveScene(scene);
                return result;
            }
        }
    }
    Announce(scene, mode, previousActive);
    return result;
}

namespace {

// A file scene being built over frames.
struct AsyncLoad {
    std::string name, file;
    LoadSceneMode mode = LoadSceneMode::Single;
    int objectsPerFrame = 400;
    // SceneBuild needs this document for as long as it lives. Members are destroyed in reverse
    // order, so declaring doc before build makes the build go first.
    nlohmann::json doc;
    int handle = 0;
    Scene* previousActive = nullptr;
    std::unique_ptr<SceneFormat::SceneBuild> build;
    std::shared_ptr<AsyncOperation> op;
};

// Ends an async load on success and failure alike. The operation has no error field, so a failure
// shows only in the log and the failed signal. The flags are set before completed is emitted, so
// its listeners see a finished operation.
void Done(AsyncLoad& load, const LoadResult& r) {
    if (!r.Ok()) {
        Log::Error(r.ToString());
        S().failed.Emit(load.name, r);
    }
    load.op->progress = 1;
    load.op->isDone = true;
    load.op->completed.Emit();
}

// Builds one frame's share of the file and queues itself again while roots remain. The shared
// pointer in the queued lambda keeps the load alive between frames.
void StepLoad(std::shared_ptr<AsyncLoad> load) {
    auto& engine = Engine::Current();
    Scene* scene = FindByHandle(load->handle);
    if (!scene) {
        LoadResult r;
        r.errors.push_back({load->file, "", "the scene '" + load->name + "' was unloaded while it loaded"});
        return Done(*load, r);
    }
    Scene* keepActive = engine.ActiveScene();
    engine.SetActiveScene(scene); // objects (and templates inside them) land here
    const bool more = load->build->Step(load->objectsPerFrame);
    // The last 5% is held back for Finish and the unloading of old scenes: with half the objects
    // built, progress reads 0.475.
    load->op->progress = 0.95f * load->build->Progress();
    if (more) {
        // Put back between slices, so objects the running game creates in the meantime do not land
        // in the unfinished scene.
        engine.SetActiveScene(keepActive);
        engine.AtNextFrameStart([load] { StepLoad(load); });
        return;
    }
    // Finish wakes the objects, so it runs while the new scene is still active and anything they
    // create on waking lands there too.
    LoadResult result = load->build->Finish();
    engine.SetActiveScene(keepActive);
    if (!result.Ok()) {
        engine.RemoveScene(scene);
        return Done(*load, result);
    }
    // The old scenes stay until the new one is complete, so a failed load leaves them running.
    if (load->mode == LoadSceneMode::Single)
        for (size_t i = engine.Scenes().size(); i-- > 0;) {
            Scene* s = engine.Scenes()[i].get();
            if (s != scene) UnloadNow(s);
        }
    Announce(scene, load->mode, load->previousActive);
    Done(*load, result);
}

} // namespace

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode,
                                                             int objectsPerFrame) {
    auto load = std::make_shared<AsyncLoad>();
    load->name = name;
    load->mode = mode;
    // A zero or negative request still builds at least one object per frame.
    load->objectsPerFrame = std::max(1, objectsPerFrame);
    load->op = std::make_shared<AsyncOperation>();
    std::shared_ptr<AsyncOperation> op = load->op;
    Engine::Current().AtNextFrameStart([load] {
        auto& engine = Engine::Current();
        // The builder is looked up when the frame starts, so one registered after the call still
        // counts. LoadSceneNow does the whole load and Done finishes the operation.
        if (S().builders.count(load->name)) return Done(*load, LoadSceneNow(load->name, load->mode));
        LoadResult r;
        const auto file = SceneFile(load->name);
        // Filled in even when no file is found, so the error can name the path that was expected.
        load->file = file.empty() ? "scenes/" + load->name + ".json" : file.string();
        if (file.empty()) {
            r.errors.push_back(
                {load->file, "", "no scene named '" + load->name + "' (no builder and no file)"});
            return Done(*load, r);
        }
        if (!SceneFormat::ParseFile(load->file, load->doc, r)) return Done(*load, r);
        load->previousActive = engine.ActiveScene();
        Scene* scene = engine.CreateScene(load->name);
        load->handle = scene->Handle();
        load->build = std::make_unique<SceneFormat::SceneBuild>(load->doc, load->file, *scene);
        // The first slice is built in this same frame.
        StepLoad(load);
    });
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    // The name is resolved now, not at the end of the frame; an unknown name gives null and so an
    // operation that is already done.
    return UnloadSceneAsync(GetSceneByName(name));
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
    auto op = std::make_shared<AsyncOperation>();
    if (!scene) {
        Log::Warn("UnloadSceneAsync: no such loaded scene");
        // The completed signal is not emitted here, as no caller can have connected to it yet;
        // check isDone before waiting for it.
        op->isDone = true;
        return op;
    }
    int handle = scene->Handle();
    Engine::Current().AtEndOfFrame([handle, op] {
        auto& engine = Engine::Current();
        Scene* previous = engine.ActiveScene();
        // A scene that something else unloaded in the meantime counts as done.
        if (Scene* s = FindByHandle(handle)) UnloadNow(s);
        op->isDone = true;
        op->completed.Emit();
        // Null stands for the old scene, because the unload may just have destroyed it.
        if (engine.ActiveScene() != previous) S().activeChanged.Emit(nullptr, engine.ActiveScene());
    });
    return op;
}

Scene* SceneManager::GetActiveScene() {
    return Engine::Current().ActiveScene();
}

bool SceneManager::SetActiveScene(Scene* scene) {
    if (!scene || !scene->IsLoaded()) return false;
    auto& engine = Engine::Current();
    Scene* previous = engine.ActiveScene();
    engine.SetActiveScene(scene);
    // Choosing the scene that is already active succeeds without a notification.
    if (previous != scene) S().activeChanged.Emit(previous, scene);
    return true;
}

int SceneManager::SceneCount() {
    return static_cast<int>(Engine::Current().Scenes().size());
}

Scene* SceneManager::GetSceneAt(int index) {
    auto& scenes = Engine::Current().Scenes();
    return index >= 0 && index < static_cast<int>(scenes.size()) ? scenes[index].get() : nullptr;
}

// If several loaded scenes share the name, the first in the engine's list is returned.
Scene* SceneManager::GetSceneByName(std::string_view name) {
    for (auto& s : Engine::Current().Scenes())
        if (s->Name() == name) return s.get();
    return nullptr;
}

Signal<Scene*, LoadSceneMode>& SceneManager::SceneLoaded() {
    return S().loaded;
}
Signal<const SceneInfo&>& SceneManager::SceneUnloaded() {
    return S().unloaded;
}
Signal<Scene*, Scene*>& SceneManager::ActiveSceneChanged() {
    return S().activeChanged;
}
Signal<const std::string&, const LoadResult&>& SceneManager::LoadFailed() {
    return S().failed;
}

// Loaded scenes and loads already queued are left alone.
void SceneManager::Reset() {
    S().builders.clear();
    S().loaded.Clear();
    S().unloaded.Clear();
    S().activeChanged.Clear();
    S().failed.Clear();
}

} // namespace bl
