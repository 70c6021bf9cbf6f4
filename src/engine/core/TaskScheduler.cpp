/*
 * Runs coroutine tasks and timed calls on the game loop. Start runs a task's first step at once;
 * after that RunFrame checks each task's wait and resumes the ready ones, then fires the timed
 * calls that are due, while RunEndOfFrame resumes those waiting for the frame's end. Every step
 * goes through Resume, and every ending through Finish, which sets the final state and destroys
 * the frame. Finished records stay in the list until a later Compact, so indices hold during a
 * pass.
 */
#include "engine/core/TaskScheduler.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace bl {

namespace {
thread_local TaskRecord* t_current = nullptr;

bool OwnerGone(const TaskRecord& r) {
    // A task without an owner is never gone. The owner pointer is followed only after the life
    // record shows that the object still exists.
    if (!r.ownerLife) return false;
    if (!r.ownerLife->object) return true;
    return !r.owner->gameObject() || !r.owner->gameObject()->ActiveInHierarchy();
}
} // namespace

TaskScheduler::TaskScheduler() {
    m_tasks.reserve(256);
    m_calls.reserve(64);
    m_callsAdded.reserve(16);
}

TaskScheduler::~TaskScheduler() { StopAll(); }

TaskRecord* TaskScheduler::CurrentRecord() { return t_current; }

TaskHandle TaskScheduler::Start(Task task, Behaviour* owner) {
    if (!task.Valid()) return {};
    auto rec = std::make_shared<TaskRecord>();
    rec->root = task.Release();
    rec->root.promise().record = rec.get();
    rec->current = rec->root;
    rec->owner = owner;
    if (owner) rec->ownerLife = owner->Life();
    // The record is listed before its first step, so tasks started within that step come after it
    // in the order.
    m_tasks.push_back(rec);
    // The first step runs here, so the returned handle may already be finished.
    Resume(*rec);
    return TaskHandle(rec);
}

void TaskScheduler::Resume(TaskRecord& r) {
    // A step can start another task, which nests a second Resume; the outer values are restored
    // afterwards.
    TaskRecord* prevCurrent = t_current;
    TaskRecord* prevResuming = m_resuming;
    t_current = &r;
    m_resuming = &r;
    // The old wait is cleared before resuming, because the step stores its next one in the same
    // fields.
    r.wait = WaitKind::None;
    r.predicate = nullptr;
    r.current.resume();
    t_current = prevCurrent;
    m_resuming = prevResuming;
    if (r.state != TaskState::Running) {
        // Stopped from inside its own step: the frame is destroyed now that it is suspended.
        Finish(r, r.state);
        return;
    }
    // Only the root decides completion; a sub-task that ended has already passed control to its
    // parent.
    if (r.root.done()) {
        if (r.root.promise().error) {
            // Rethrowing is the way to get at the stored exception's message.
            try {
                std::rethrow_exception(r.root.promise().error);
            } catch (const std::exception& e) {
                Log::Errorf("task on '{}' failed: {}", r.owner && r.owner->gameObject() ? r.owner->gameObject()->name : "",
                            e.what());
            } catch (...) {
                Log::Error("task failed with an unknown error");
            }
            Finish(r, TaskState::Failed);
        } else {
            Finish(r, TaskState::Succeeded);
        }
    }
}

void TaskScheduler::Finish(TaskRecord& r, TaskState state) {
    r.state = state;
    // The frame is still executing here and cannot be destroyed yet, so only the state is
    // recorded.
    if (m_resuming == &r) return; // destroyed by Resume once the step returns
    r.predicate = nullptr;
    if (r.root) {
        // Task objects held in the root frame are destroyed with it, which takes down suspended
        // sub-tasks too.
        r.root.destroy();
        r.root = {};
    }
}

void TaskScheduler::StopRecord(TaskRecord& r) {
    if (r.state != TaskState::Running) return;
    Finish(r, TaskState::Aborted);
}

void TaskScheduler::RunFrame() {
    const std::uint64_t frame = Time::FrameCount();
    const double now = Time::TimeSinceStart();
    const double real = Time::RealtimeSinceStartup();
    // Tasks started during this pass have had their first step already and wait for the next
    // frame.
    const size_t count = m_tasks.size();
    bool anyDone = false;
    for (size_t i = 0; i < count; ++i) {
        TaskRecord& r = *m_tasks[i];
        // Tasks that ended since the last pass, for example in RunEndOfFrame, are noted here for
        // removal.
        if (r.state != TaskState::Running) {
            anyDone = true;
            continue;
        }
        // An inactive owner aborts the task for good; reactivating it does not resume the task.
        if (OwnerGone(r)) {
            Finish(r, TaskState::Aborted);
            anyDone = true;
            continue;
        }
        bool ready = false;
        switch (r.wait) {
        case WaitKind::None: ready = true; break;
        case WaitKind::NextFrame: ready = frame >= r.wakeFrame; break;
        case WaitKind::Seconds: ready = now >= r.wakeAt; break;
        case WaitKind::RealSeconds: ready = real >= r.wakeAt; break;
        // The condition is tested once per frame, and one that throws fails the task. Waiting on a
        // task later in the list therefore ends one frame after that task does.
        case WaitKind::Until:
            try {
                ready = !r.predicate || r.predicate();
            } catch (const std::exception& e) {
                Log::Errorf("task wait condition failed: {}", e.what());
                Finish(r, TaskState::Failed);
            }
            break;
        case WaitKind::EndOfFrame: break;
        }
        if (ready && r.state == TaskState::Running) Resume(r);
        if (r.state != TaskState::Running) anyDone = true;
    }
    if (anyDone) Compact();

    // Timed calls after tasks, in the order they were scheduled.
    m_runningCalls = true;
    // Calls added from now on go to m_callsAdded, because growing m_calls would invalidate the
    // reference c while its function runs.
    const size_t callCount = m_calls.size();
    for (size_t i = 0; i < callCount; ++i) {
        TimedCall& c = m_calls[i];
        if (c.cancelled || c.at > now) continue;
        // The owner is checked only when a call is due; if it is inactive then, the call is
        // dropped, repeats included.
        if (c.ownerLife && (!c.ownerLife->object || !c.owner->gameObject()->ActiveInHierarchy())) {
            c.cancelled = true;
            continue;
        }
        // Rescheduling comes before the call so that the function can cancel its own repeat. The
        // next time counts from the planned one, not from now: due at 1.0 with repeat 0.5 and now
        // at 2.2, it runs once per frame at 1.5 and 2.0 to catch up.
        if (c.repeat > 0)
            c.at += c.repeat;
        else
            c.cancelled = true;
        try {
            c.fn();
        } catch (const std::exception& e) {
            Log::Errorf("timed call '{}' failed: {}", c.name, e.what());
        }
    }
    m_runningCalls = false;
    std::erase_if(m_calls, [](const TimedCall& c) { return c.cancelled; });
    // New calls join after the old ones, which preserves scheduling order.
    for (auto& c : m_callsAdded) m_calls.push_back(std::move(c));
    m_callsAdded.clear();
}

void TaskScheduler::RunEndOfFrame() {
    const size_t count = m_tasks.size();
    for (size_t i = 0; i < count; ++i) {
        TaskRecord& r = *m_tasks[i];
        // Each task is visited once, so one that awaits the end of frame again waits for the next
        // pass.
        if (r.state == TaskState::Running && r.wait == WaitKind::EndOfFrame) {
            if (OwnerGone(r))
                Finish(r, TaskState::Aborted);
            else
                Resume(r);
        }
    }
}

void TaskScheduler::Compact() {
    std::erase_if(m_tasks, [](const std::shared_ptr<TaskRecord>& r) { return r->state != TaskState::Running; });
}

void TaskScheduler::StopOwnedBy(const Behaviour* owner) {
    for (auto& r : m_tasks)
        if (r->owner == owner && r->state == TaskState::Running) Finish(*r, TaskState::Aborted);
    // The flag makes the name irrelevant, so all calls of this owner are cancelled.
    CancelTimedCalls(owner, {}, true);
}

void TaskScheduler::StopAll() {
    for (auto& r : m_tasks)
        if (r->state == TaskState::Running) Finish(*r, TaskState::Aborted);
    m_tasks.clear();
    m_calls.clear();
    m_callsAdded.clear();
}

std::size_t TaskScheduler::RunningCount() const {
    return static_cast<std::size_t>(std::count_if(m_tasks.begin(), m_tasks.end(), [](auto& r) {
        return r->state == TaskState::Running;
    }));
}

void TaskScheduler::AddTimedCall(Behaviour* owner, std::string_view name, std::function<void()> fn, double at,
                                 float repeat) {
    // Sharing the life record lets RunFrame detect a destroyed owner without touching it.
    TimedCall c{owner, owner ? owner->Life() : nullptr, std::string(name), std::move(fn), at, repeat, false};
    if (m_runningCalls)
        m_callsAdded.push_back(std::move(c));
    else
        m_calls.push_back(std::move(c));
}

void TaskScheduler::CancelTimedCalls(const Behaviour* owner, std::string_view name, bool allNames) {
    // Entries are only marked, since this may run from inside a timed call; RunFrame skips and
    // later erases them.
    for (auto* list : {&m_calls, &m_callsAdded})
        for (auto& c : *list)
            if (c.owner == owner && (allNames || c.name == name)) c.cancelled = true;
}

// A one-shot call is marked cancelled before it runs, so from within its own function this no
// longer finds it.
bool TaskScheduler::HasTimedCall(const Behaviour* owner, std::string_view name) const {
    for (auto* list : {&m_calls, &m_callsAdded})
        for (auto& c : *list)
            if (c.owner == owner && !c.cancelled && c.name == name) return true;
    return false;
}

} // namespace bl
