#pragma once
// Scripted behaviour: per-frame updates, tasks (coroutines), timed calls and the
// physics/visibility notifications.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Task.h"

namespace bl {

class Collider;
struct Collision;

class Behaviour : public Component {
public:
    ~Behaviour() override;

    // Starts a task on this behaviour. It runs at once up to its first wait and
    // belongs to this object: it stops when the object is deactivated or destroyed.
    TaskHandle StartTask(Task task);
    void StopTask(TaskHandle& handle);
    void StopAllTasks();

    // Timed calls by name: `fn` runs after `delaySeconds` of game time (scaled), and
    // then every `repeatSeconds` when that is positive. They stop with the object like
    // tasks do. The same name may be pending more than once.
    void Invoke(std::string_view name, std::function<void()> fn, float delaySeconds, float repeatSeconds = 0);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

protected:
    Behaviour() { m_isBehaviour = true; }

    virtual void Start() {}

private:
    // The defaults note that this behaviour has no phase of its own, and the engine
    // stops calling them (most behaviours define one phase or none). They are private
    // so that no override can call them and be taken for a behaviour without one.
    virtual void Update() { m_noPhase |= NoUpdate; }
    virtual void LateUpdate() { m_noPhase |= NoLateUpdate; }
    virtual void FixedUpdate() { m_noPhase |= NoFixedUpdate; }

public:
    // Notifications from physics and rendering; public so those modules can deliver.
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}

    // The two visibility callbacks reach only behaviours that ask for them, once
    // (in the constructor or Awake): most objects that pop in and out of view have
    // nobody listening, and the render step then skips them without looking at
    // their components. Destroying the behaviour ends it.
    void SetListensForVisibility(bool listen);

private:
    friend class Engine;
    friend class BehaviourAccess;
    enum : uint8_t { NoUpdate = 1, NoLateUpdate = 2, NoFixedUpdate = 4 };
    bool m_started = false;
    uint8_t m_noPhase = 0; // the phases found to be the defaults (above)
    int m_updateSlot = -1; // index in the engine's update list while live
};

} // namespace bl
