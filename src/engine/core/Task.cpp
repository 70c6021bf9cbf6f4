/*
 * Connects coroutines to the scheduler through the TaskRecord that a root task shares with its
 * sub-tasks. Awaiting something stores in the record which frame to resume and what it waits for;
 * the scheduler reads that later. A sub-task runs directly inside its parent's step and hands
 * control back when it ends.
 */
#include "engine/core/Task.h"

#include "engine/core/Engine.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/Time.h"

namespace bl {

std::coroutine_handle<> Task::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    // A finished sub-task makes its parent current again and continues it at once. A root has no
    // parent, so control returns to whoever resumed it.
    if (p.continuation) {
        if (p.record) p.record->current = p.continuation;
        return p.continuation;
    }
    return std::noop_coroutine();
}

Task& Task::operator=(Task&& o) noexcept {
    if (this != &o) {
        if (m_handle) m_handle.destroy();
        m_handle = o.m_handle;
        o.m_handle = {};
    }
    return *this;
}

Task::~Task() {
    if (m_handle) m_handle.destroy();
}

std::coroutine_handle<> Task::await_suspend(std::coroutine_handle<promise_type> parent) {
    auto& child = m_handle.promise();
    child.record = parent.promise().record;
    child.continuation = parent;
    // The scheduler resumes only the current frame, so it must point at the child while the child
    // waits across frames.
    if (child.record) child.record->current = m_handle;
    return m_handle;
}

void Task::await_resume() {
    // An exception in a sub-task surfaces in the parent at its co_await.
    if (m_handle && m_handle.promise().error) std::rethrow_exception(m_handle.promise().error);
}

bool TaskHandle::IsRunning() const {
    auto& r = m_record;
    return r && r->state == TaskState::Running;
}

TaskState TaskHandle::State() const {
    auto& r = m_record;
    // An empty handle reads as Aborted.
    return r ? r->state : TaskState::Aborted;
}

void TaskHandle::Stop() {
    if (auto& r = m_record; r && r->state == TaskState::Running && Engine::HasCurrent())
        Engine::Current().Tasks().StopRecord(*r);
}

void TaskHandle::await_suspend(std::coroutine_handle<Task::promise_type> h) {
    TaskRecord* r = h.promise().record;
    if (!r) return;
    r->current = h;
    r->wait = WaitKind::Until;
    // The weak pointer lets the awaited record go away; a vanished record counts as ended.
    std::weak_ptr<TaskRecord> weak = m_record;
    r->predicate = [weak] {
        auto other = weak.lock();
        return !other || other->state != TaskState::Running;
    };
}

bool WaitAwaiter::await_ready() const noexcept {
    return kind == WaitKind::None;
}

void WaitAwaiter::await_suspend(std::coroutine_handle<Task::promise_type> h) {
    TaskRecord* r = h.promise().record;
    if (!r) return;
    r->current = h;
    r->wait = kind;
    switch (kind) {
    case WaitKind::NextFrame: r->wakeFrame = Time::FrameCount() + 1; break;
    case WaitKind::Seconds: r->wakeAt = Time::TimeSinceStart() + seconds; break;
    case WaitKind::RealSeconds: r->wakeAt = Time::RealtimeSinceStartup() + seconds; break;
    case WaitKind::Until: r->predicate = std::move(predicate); break;
    // EndOfFrame needs no extra data: its kind alone selects it.
    default: break;
    }
}

TaskRecord::~TaskRecord() {
    // Finish clears root after destroying it, so a frame is not destroyed twice.
    if (root) root.destroy();
}

} // namespace bl
