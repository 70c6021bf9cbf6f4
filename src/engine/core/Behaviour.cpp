/*
 * Passes a behaviour's tasks and timed calls to the engine's scheduler with the behaviour as their
 * owner, so that stopping or cancelling is limited to its own entries. It also keeps the object's
 * count of visibility listeners in step with this behaviour's flag.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/Time.h"

namespace bl {

Behaviour::~Behaviour() {
    // The object outlives its components (it destroys them first), so its count is
    // still there to correct.
    SetListensForVisibility(false);
}

void Behaviour::SetListensForVisibility(bool listen) {
    // Only a real change reaches the object's count: asking twice counts once, and the
    // destructor's call subtracts nothing for a behaviour that never asked.
    if (m_listensForVisibility == listen) return;
    m_listensForVisibility = listen;
    if (GameObject* go = gameObject()) go->AddVisibilityListeners(listen ? 1 : -1);
}

TaskHandle Behaviour::StartTask(Task task) {
    if (!gameObject() || !gameObject()->ActiveInHierarchy()) {
        // Same rule as deactivation: an inactive object runs no tasks.
        Log::Warnf("StartTask: '{}' is inactive; the task is not started", gameObject() ? gameObject()->name : "");
        return {};
    }
    return Engine::Current().Tasks().Start(std::move(task), this);
}

void Behaviour::StopTask(TaskHandle& handle) { handle.Stop(); }

void Behaviour::StopAllTasks() { Engine::Current().Tasks().StopOwnedBy(this); }

void Behaviour::Invoke(std::string_view name, std::function<void()> fn, float delaySeconds, float repeatSeconds) {
    // The scheduler gets an absolute due time: a delay of 2 requested at 10 seconds falls due at
    // 12.
    Engine::Current().Tasks().AddTimedCall(this, name, std::move(fn), Time::TimeSinceStart() + delaySeconds,
                                           repeatSeconds);
}

void Behaviour::CancelInvoke(std::string_view name) { Engine::Current().Tasks().CancelTimedCalls(this, name, false); }

void Behaviour::CancelInvoke() { Engine::Current().Tasks().CancelTimedCalls(this, {}, true); }

bool Behaviour::IsInvoking(std::string_view name) const { return Engine::Current().Tasks().HasTimedCall(this, name); }

} // namespace bl
