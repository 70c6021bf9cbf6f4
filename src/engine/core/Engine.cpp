/*
 * Runs the frame loop and owns the scenes, systems and task scheduler behind it. Step advances the
 * clock and then walks m_live, the array of enabled behaviours, once per phase, with system calls
 * and tasks between the walks. Behaviours enter through RegisterLive and QueueStart, and RunStarts
 * gives them Start before a pass will call them. Destruction is split: RequestDestroy marks and
 * queues, and FlushDestroyed carries it out at the end of the frame. RemoveScene and the
 * destructor skip the queue and destroy at once.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/Time.h"

namespace bl {

namespace {
Engine* g_current = nullptr;

// An exception derived from std::exception is logged and ends this one call, so the rest of the
// pass still runs.
template <class Fn> void Guarded(const char* what, Behaviour* b, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Errorf("{} of '{}' failed: {}", what, b->gameObject() ? b->gameObject()->name : "", e.what());
    }
}

// The list is swapped out before running, so a hook that adds another hook neither disturbs the
// loop nor runs it now: the new one waits for the next call.
void RunHooks(std::vector<std::function<void()>>& list, std::vector<std::function<void()>>& scratch) {
    if (list.empty()) return;
    scratch.swap(list);
    for (auto& fn : scratch) {
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Errorf("frame hook failed: {}", e.what());
        }
    }
    scratch.clear();
}
} // namespace

class BehaviourAccess {
public:
    static void Start(Behaviour& b) { b.Start(); }
    static void Update(Behaviour& b) { b.Update(); }
    static void LateUpdate(Behaviour& b) { b.LateUpdate(); }
    static void FixedUpdate(Behaviour& b) { b.FixedUpdate(); }
};

Engine::Engine(EngineConfig config) : m_config(config), m_tasks(std::make_unique<TaskScheduler>()) {
    m_persistent = std::make_unique<Scene>("DontDestroyOnLoad");
    m_persistent->m_handle = -1;
    m_persistent->m_loaded = true;
    m_live.reserve(1024);
    m_pendingStart.reserve(256);
    m_startScratch.reserve(256);
    m_destroyQueue.reserve(64);
    m_destroyScratch.reserve(64);
    MainThread::Clear(); // nothing posted for an earlier engine may run in this one
    g_current = this;
}

Engine::~Engine() {
    g_current = this;
    // Scenes go before systems: components may still talk to their system while
    // they are disabled and destroyed.
    // RemoveScene erases from the list, so take them from the back one by one.
    while (!m_scenes.empty())
        RemoveScene(m_scenes.back().get());
    if (m_persistent) {
        auto roots = m_persistent->GetRootGameObjects();
        for (auto* go : roots)
            DestroyNow(go);
        m_persistent.reset();
    }
    m_tasks->StopAll();
    m_systemOrder.clear();
    m_systems.clear();
    MainThread::Clear();
    g_current = nullptr;
}

Engine& Engine::Current() {
    assert(g_current && "no engine is running");
    return *g_current;
}

bool Engine::HasCurrent() {
    return g_current != nullptr;
}

void Engine::AddSystem(std::unique_ptr<EngineSystem> system, std::type_index key) {
    m_systemOrder.push_back(system.get());
    m_systems[key] = std::move(system);
    m_systemsDirty = true;
}

void Engine::SortSystems() {
    // Only at frame start: a system created mid-phase is appended and runs from then
    // on; sorting then would reorder a list that is being walked.
    if (m_systemsDirty) {
        std::stable_sort(m_systemOrder.begin(), m_systemOrder.end(),
                         [](EngineSystem* a, EngineSystem* b) { return a->Order() < b->Order(); });
        m_systemsDirty = false;
    }
}

Scene* Engine::CreateScene(const std::string& name) {
    auto s = std::make_unique<Scene>(name);
    s->m_handle = m_nextSceneHandle++;
    s->m_loaded = true;
    s->loadedAtTime = m_clock.time;
    Scene* raw = s.get();
    m_scenes.push_back(std::move(s));
    if (!m_activeScene) m_activeScene = raw;
    return raw;
}

void Engine::RemoveScene(Scene* scene) {
    if (!scene || scene == m_persistent.get()) return;
    auto roots = scene->GetRootGameObjects();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        DestroyNow(*it);
    scene->m_loaded = false;
    auto it = std::find_if(m_scenes.begin(), m_scenes.end(), [scene](auto& p) { return p.get() == scene; });
    if (it != m_scenes.end()) {
        // Taken out of the list first, so the Scene is freed at the end of this block, after
        // m_activeScene has stopped pointing at it.
        auto owned = std::move(*it);
        m_scenes.erase(it);
        if (m_activeScene == scene) m_activeScene = m_scenes.empty() ? nullptr : m_scenes.front().get();
    }
}

void Engine::AtNextFrameStart(std::function<void()> fn) {
    m_nextFrameStart.push_back(std::move(fn));
}
void Engine::AtEndOfFrame(std::function<void()> fn) {
    m_endOfFrame.push_back(std::move(fn));
}

// The slot is the index into m_live and doubles as the sign that the behaviour is live: -1 means
// it is not, and RunStarts relies on that.
void Engine::RegisterLive(Behaviour* b) {
    b->m_updateSlot = static_cast<int>(m_live.size());
    m_live.push_back(b);
}

void Engine::UnregisterLive(Behaviour* b) {
    if (b->m_updateSlot >= 0 && b->m_updateSlot < static_cast<int>(m_live.size()) &&
        m_live[b->m_updateSlot] == b) {
        // A hole instead of an erase, because a pass in Step may be walking the array by index and
        // would skip a neighbour if entries moved.
        m_live[b->m_updateSlot] = nullptr;
        ++m_liveHoles;
    }
    b->m_updateSlot = -1;
}

// Closes the holes while keeping the order and rewrites the slots: [A, null, C] becomes [A, C] and
// C goes from slot 2 to 1. Must run between passes, not inside one.
void Engine::CompactLive() {
    if (m_liveHoles == 0) return;
    size_t w = 0;
    for (size_t r = 0; r < m_live.size(); ++r) {
        if (Behaviour* b = m_live[r]) {
            b->m_updateSlot = static_cast<int>(w);
            m_live[w++] = b;
        }
    }
    m_live.resize(w);
    m_liveHoles = 0;
}

void Engine::QueueStart(Behaviour* b) {
    if (!b->m_started) m_pendingStart.push_back(b);
}

// Start may enable further behaviours, which queue up in the emptied m_pendingStart and are taken
// by the next turn, so they too are handled before this returns.
void Engine::RunStarts() {
    while (!m_pendingStart.empty()) {
        m_startScratch.swap(m_pendingStart);
        for (Behaviour* b : m_startScratch) {
            // A behaviour switched off and on before its Start is in the queue twice; m_started
            // drops the second entry. One that is off now is queued again when it is next enabled.
            if (!b || b->m_started || b->m_updateSlot < 0) continue; // not live (disabled/destroyed since)
            b->m_started = true;
            Guarded("Start", b, [&] { BehaviourAccess::Start(*b); });
        }
        m_startScratch.clear();
    }
}

void Engine::StopTasksOf(const GameObject& go) {
    for (auto& c : go.Components())
        if (c && c->m_isBehaviour) m_tasks->StopOwnedBy(static_cast<Behaviour*>(c.get()));
}

void Engine::RequestDestroy(Object* o, float delay) {
    if (!o) return;
    if (delay <= 0) {
        if (auto* go = dynamic_cast<GameObject*>(o)) {
            // Mark the whole subtree so finders skip it for the rest of the frame.
            std::vector<Transform*> stack{go->transform()};
            std::vector<GameObject*> marked;
            while (!stack.empty()) {
                Transform* t = stack.back();
                stack.pop_back();
                if (!t->gameObject()->m_destroying) marked.push_back(t->gameObject());
                t->gameObject()->m_destroying = true;
                for (Transform* c : t->Children())
                    stack.push_back(c);
            }
            // Told once the whole subtree is marked, so a system sees it all as going.
            for (GameObject* g : marked)
                for (EngineSystem* s : m_systemOrder)
                    s->OnObjectDestroying(*g);
        } else if (!dynamic_cast<Transform*>(o)) {
            o->m_destroying = true;
        }
    }
    // Holds the life record, not the object, which may be gone by then. Due times are in scaled
    // game time: a delay of 2 at time 10 falls due at 12, and the wait stands still while
    // timeScale is 0.
    m_destroyQueue.push_back({o->Life(), m_clock.time + std::max(0.0f, delay)});
}

void Engine::NotifyDestroyed(GameObject& go) {
    for (EngineSystem* s : m_systemOrder)
        s->OnObjectDestroyed(go);
}

// Destroys a whole subtree in passes: OnDisable, then OnDestroy and system notices, then
// unlinking, then freeing. No object of the subtree is freed here until these callbacks are done
// for all of it, so they can still reach each other.
void Engine::DestroyNow(GameObject* go) {
    if (!go) return;
    go->m_destroying = true;
    // Exit children first: OnDisable, then OnDestroy, bottom-up.
    go->RefreshActivation(false);
    // Lists parents before their children; the loops below walk it backwards, so children go
    // before their parents.
    std::vector<GameObject*> order;
    std::vector<Transform*> stack{go->transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        order.push_back(t->gameObject());
        for (Transform* c : t->Children())
            stack.push_back(c);
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* g = *it;
        g->m_destroying = true;
        auto& comps = g->m_components;
        for (size_t i = comps.size(); i-- > 0;) {
            if (!comps[i]) continue;
            if (auto* b = dynamic_cast<Behaviour*>(comps[i].get())) {
                m_tasks->StopOwnedBy(b);
                // A later RunStarts would read these entries, so the pointer is blanked before the
                // behaviour is freed.
                std::replace(m_pendingStart.begin(), m_pendingStart.end(), b,
                             static_cast<Behaviour*>(nullptr));
            }
            Lifecycle::CallOnDestroy(*comps[i]);
        }
        NotifyDestroyed(*g);
    }
    Transform* t = go->transform();
    Scene* scene = go->scene();
    if (t->Parent())
        std::erase(t->Parent()->m_children, t);
    else if (scene)
        scene->RemoveRoot(t);
    t->m_parent = nullptr;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* g = *it;
        if (g->scene()) {
            auto owned = g->scene()->Release(g);
            owned.reset();
        }
    }
}

void Engine::DestroyComponentNow(Component* c) {
    if (dynamic_cast<Transform*>(c)) {
        Log::Error("Destroy: a Transform cannot be destroyed; destroy its GameObject instead");
        return;
    }
    GameObject* go = c->gameObject();
    c->m_destroying = true;
    // With m_destroying set, this finds that the component should not be live; if it was, it
    // leaves m_live and gets OnDisable.
    Lifecycle::UpdateLive(*c);
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        m_tasks->StopOwnedBy(b);
        std::replace(m_pendingStart.begin(), m_pendingStart.end(), b, static_cast<Behaviour*>(nullptr));
    }
    Lifecycle::CallOnDestroy(*c);
    auto& comps = go->m_components;
    auto it = std::find_if(comps.begin(), comps.end(), [c](auto& p) { return p.get() == c; });
    if (it != comps.end()) comps.erase(it);
}

void Engine::FlushDestroyed() {
    if (m_destroyQueue.empty()) return;
    m_destroyScratch.clear();
    // Requests made by callbacks below go into the emptied queue, so a Destroy from OnDestroy is
    // carried out at a later frame's flush.
    m_destroyScratch.swap(m_destroyQueue);
    for (auto& d : m_destroyScratch) {
        if (d.at > m_clock.time) {
            m_destroyQueue.push_back(std::move(d));
            continue;
        }
        Object* o = d.life ? d.life->object : nullptr;
        if (!o) continue;
        if (auto* go = dynamic_cast<GameObject*>(o))
            DestroyNow(go);
        else if (auto* c = dynamic_cast<Component*>(o))
            DestroyComponentNow(c);
    }
    m_destroyScratch.clear();
}

void Engine::Step(float dt) {
    Engine* prev = g_current;
    g_current = this;
    auto& c = m_clock;
    ++c.frameCount;
    c.unscaledDeltaTime = dt;
    c.deltaTime = dt * c.timeScale;
    c.time += c.deltaTime;
    c.unscaledTime += dt;
    c.realtime += dt;
    SortSystems();
    auto& systems = m_systemOrder;

    // 1. posted work, platform events, scene loads
    MainThread::Drain(c.frameCount);
    // By index and with size() read on each turn, because a system added by a callback grows this
    // vector and may move its storage.
    for (size_t i = 0; i < systems.size(); ++i)
        systems[i]->BeginFrame();
    RunHooks(m_nextFrameStart, m_nextFrameScratch);

    // 2. fixed steps
    const double h = Time::FixedDeltaTime();
    c.fixedAccumulator += c.deltaTime;
    int steps = 0;
    // The 1e-9 counts a step that rounding left just short; a tiny negative remainder is cleared
    // after the loop.
    while (c.fixedAccumulator >= h - 1e-9) {
        // With steps of 1/60 s and the default cap of 8, a 0.5 s frame has 30 steps due, runs 8
        // and drops 22.
        if (steps == m_config.maxFixedStepsPerFrame) {
            c.fixedAccumulator = 0; // drop the backlog rather than spiral
            break;
        }
        RunStarts();
        c.inFixedStep = true;
        c.fixedTime += h;
        // The length is fixed up front, so a behaviour enabled during the pass, which is appended,
        // waits for a later one, and one switched off and on is not called twice. Those disabled
        // meanwhile are null.
        const size_t n = m_live.size();
        for (size_t i = 0; i < n; ++i) {
            Behaviour* b = m_live[i];
            if (b && b->m_started && !(b->m_noPhase & Behaviour::NoFixedUpdate))
                Guarded("FixedUpdate", b, [&] { BehaviourAccess::FixedUpdate(*b); });
        }
        for (size_t i = 0; i < systems.size(); ++i)
            systems[i]->FixedStep(static_cast<float>(h));
        c.inFixedStep = false;
        c.fixedAccumulator -= h;
        ++steps;
    }
    if (c.fixedAccumulator < 0) c.fixedAccumulator = 0;
    CompactLive();

    // 3. Start, Update
    RunStarts();
    {
        const size_t n = m_live.size();
        for (size_t i = 0; i < n; ++i) {
            Behaviour* b = m_live[i];
            if (b && b->m_started && !(b->m_noPhase & Behaviour::NoUpdate))
                Guarded("Update", b, [&] { BehaviourAccess::Update(*b); });
        }
    }
    CompactLive();

    // 4. tasks and timed calls
    m_tasks->RunFrame();

    // 5. tweens, animators
    for (size_t i = 0; i < systems.size(); ++i)
        systems[i]->Animate(c.deltaTime, dt);

    // 6. LateUpdate, camera brain
    {
        const size_t n = m_live.size();
        for (size_t i = 0; i < n; ++i) {
            Behaviour* b = m_live[i];
            if (b && b->m_started && !(b->m_noPhase & Behaviour::NoLateUpdate))
                Guarded("LateUpdate", b, [&] { BehaviourAccess::LateUpdate(*b); });
        }
    }
    CompactLive();
    for (size_t i = 0; i < systems.size(); ++i)
        systems[i]->LateFrame();

    // 7. render
    for (size_t i = 0; i < systems.size(); ++i)
        systems[i]->Render();

    // 8. end of frame
    m_tasks->RunEndOfFrame();
    RunHooks(m_endOfFrame, m_endOfFrameScratch);
    for (size_t i = 0; i < systems.size(); ++i)
        systems[i]->EndFrame();
    FlushDestroyed();
    // Gives the place back to the engine that was current before, so stepping one engine does not
    // unseat another; with none before, this one stays.
    g_current = prev ? prev : this;
}

void Engine::Run(int frames, float dt) {
    for (int i = 0; i < frames; ++i)
        Step(dt);
}

} // namespace bl
