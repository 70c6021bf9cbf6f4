#pragma once
// The engine instance: loaded scenes, the behaviour lists, the task scheduler and
// the frame loop. One engine is current at a time (the app's, or a test's).
//
// Frame order (tests rely on it):
//  1. main-thread work posted earlier (MainThread::Drain); systems' BeginFrame
//     (platform events, input); pending scene loads;
//  2. fixed steps: for each elapsed 1/60 s of game time (capped): FixedUpdate of
//     behaviours, then systems' FixedStep (physics step, trigger and collision
//     callbacks);
//  3. Start (for behaviours not yet started), then Update;
//  4. tasks waiting for the next frame, a time or a condition; then timed calls;
//  5. systems' Animate (tweens, animators);
//  6. LateUpdate; systems' LateFrame (camera brain);
//  7. systems' Render (skipped headless by the null renderer, but visibility is still
//     computed so visibility callbacks behave the same);
//  8. tasks waiting for the end of the frame; systems' EndFrame (scene unloads);
//     deferred destruction last, because anything before it may still expect a
//     destroyed object to be there in the same frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Task.h"

namespace bl {

class Behaviour;
class Component;
class GameObject;
class Object;
class Scene;
class TaskScheduler;

// A module's hook into the frame. Lower `Order()` runs first within a phase.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual int Order() const { return 0; }
    virtual void BeginFrame() {}
    virtual void FixedStep(float stepSeconds) {}
    virtual void Animate(float deltaSeconds, float unscaledDeltaSeconds) {}
    virtual void LateFrame() {}
    virtual void Render() {}
    virtual void EndFrame() {}
    // An object is marked for destruction: it stays, and its behaviours still run,
    // until the end of the frame, but it should take no further part in the world.
    virtual void OnObjectDestroying(GameObject& object) {}
    // An object (with all its components) is about to be removed.
    virtual void OnObjectDestroyed(GameObject& object) {}
};

struct EngineConfig {
    // Upper bound of fixed steps in one frame, so a slow frame cannot spiral.
    int maxFixedStepsPerFrame = 8;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    // Runs one frame of `unscaledDeltaSeconds`.
    void Step(float unscaledDeltaSeconds);
    // Runs `frames` frames of `dt` each (tests, headless runs).
    void Run(int frames, float dt = 1.0f / 60.0f);

    // Systems: the engine owns them. System<T>() creates on first use.
    template <class T> T& System();
    template <class T> T* FindSystem() const;
    void AddSystem(std::unique_ptr<EngineSystem> system, std::type_index key);

    // Scenes. The first created scene becomes active. The "DontDestroyOnLoad" scene
    // exists from the start and is never unloaded.
    Scene* CreateScene(const std::string& name);
    void RemoveScene(Scene* scene); // destroys its objects now (end of frame callers)
    Scene* ActiveScene() const { return m_activeScene; }
    void SetActiveScene(Scene* scene) { m_activeScene = scene; }
    Scene* PersistentScene() const { return m_persistent.get(); }
    const std::vector<std::unique_ptr<Scene>>& Scenes() const { return m_scenes; }

    TaskScheduler& Tasks() { return *m_tasks; }

    // Work run at the start of the next frame's step 1 (after posted main-thread
    // work), used for scene loads and other requests that must not happen mid-frame.
    void AtNextFrameStart(std::function<void()> fn);
    // Work run in step 8, before deferred destruction.
    void AtEndOfFrame(std::function<void()> fn);

    // Frame state for Time.
    struct Clock {
        float deltaTime = 0, unscaledDeltaTime = 0;
        double time = 0, unscaledTime = 0, realtime = 0, fixedTime = 0;
        float timeScale = 1;
        std::uint64_t frameCount = 0;
        bool inFixedStep = false;
        double fixedAccumulator = 0;
        double levelLoadTime = 0;
    };
    Clock& GetClock() { return m_clock; }

    // Bookkeeping used by GameObject/Behaviour; not for game code.
    void RegisterLive(Behaviour* b);
    void UnregisterLive(Behaviour* b);
    void QueueStart(Behaviour* b);
    void RequestDestroy(Object* o, float delay);
    void StopTasksOf(const GameObject& go);
    void NotifyDestroyed(GameObject& go);

private:
    void FlushDestroyed();
    void DestroyNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void RunStarts();
    void CompactLive();
    void SortSystems();

    EngineConfig m_config;
    Clock m_clock;
    std::unique_ptr<TaskScheduler> m_tasks;
    std::vector<std::unique_ptr<Scene>> m_scenes;
    std::unique_ptr<Scene> m_persistent;
    Scene* m_activeScene = nullptr;
    int m_nextSceneHandle = 1;

    std::unordered_map<std::type_index, std::unique_ptr<EngineSystem>> m_systems;
    std::vector<EngineSystem*> m_systemOrder;
    bool m_systemsDirty = false;

    std::vector<Behaviour*> m_live; // null holes are compacted after each pass
    int m_liveHoles = 0;
    std::vector<Behaviour*> m_pendingStart;
    std::vector<Behaviour*> m_startScratch;

    struct PendingDestroy {
        std::shared_ptr<struct ObjectLife> life;
        double at;
    };
    std::vector<PendingDestroy> m_destroyQueue;
    std::vector<PendingDestroy> m_destroyScratch;
    std::vector<std::function<void()>> m_nextFrameStart, m_nextFrameScratch;
    std::vector<std::function<void()>> m_endOfFrame, m_endOfFrameScratch;
};

template <class T> T& Engine::System() {
    auto key = std::type_index(typeid(T));
    auto it = m_systems.find(key);
    if (it != m_systems.end()) return static_cast<T&>(*it->second);
    auto sys = std::make_unique<T>();
    T& ref = *sys;
    AddSystem(std::move(sys), key);
    return ref;
}

template <class T> T* Engine::FindSystem() const {
    auto it = m_systems.find(std::type_index(typeid(T)));
    return it == m_systems.end() ? nullptr : static_cast<T*>(it->second.get());
}

} // namespace bl
