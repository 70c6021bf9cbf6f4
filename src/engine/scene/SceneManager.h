#pragma once
// Loads and unloads scenes by name. A scene is a registered C++ builder (for
// scenes that are mostly code) or assets/scenes/<name>.json. Loads requested with
// LoadScene happen at the start of the next frame; unloads at the end of the frame.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/scene/LoadContext.h"

namespace bl {

class Scene;

enum class LoadSceneMode { Single, Additive };

// The mode as the game's logs spell it: "Single" or "Additive".
std::string_view LoadSceneModeName(LoadSceneMode mode);

struct AsyncOperation {
    bool isDone = false;
    float progress = 0; // 0..1; a load moves it as its objects are built, frame by frame
    Signal<> completed;
};

struct SceneInfo {
    std::string name;
    int handle = 0;
};

class SceneManager {
public:
    using Builder = std::function<LoadResult(Scene&)>;

    static void RegisterBuilder(const std::string& name, Builder builder);
    static bool Exists(std::string_view name);

    // Queued to the start of the next frame (the usual call from game code).
    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads at once (boot, tools, tests); the result names the file and field at fault.
    static LoadResult LoadSceneNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Starts at the next frame and builds about `objectsPerFrame` objects of the file
    // each frame (inactive until the last), so a loading screen can show the progress;
    // the loaded notification comes when it is done, a failure goes to LoadFailed.
    // Code-built scenes load in one frame.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Single,
                                                          int objectsPerFrame = 400);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);

    static Scene* GetActiveScene();
    static bool SetActiveScene(Scene* scene);
    static int SceneCount();
    static Scene* GetSceneAt(int index);
    static Scene* GetSceneByName(std::string_view name);

    static Signal<Scene*, LoadSceneMode>& SceneLoaded();
    static Signal<const SceneInfo&>& SceneUnloaded();
    static Signal<Scene*, Scene*>& ActiveSceneChanged();
    // A queued load (LoadScene) that failed; the app stops when its boot scenes fail.
    static Signal<const std::string&, const LoadResult&>& LoadFailed();

    // Forget builders and listeners (between tests).
    static void Reset();
};

} // namespace bl
