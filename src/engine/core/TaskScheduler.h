#pragma once
// Runs tasks and timed calls in start order. Owned by the Engine.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Task.h"

namespace bl {

class Behaviour;

class TaskScheduler {
public:
    TaskScheduler();
    ~TaskScheduler();

    TaskHandle Start(Task task, Behaviour* owner);
    // Step 4 of the frame: resume tasks whose wait is over, then due timed calls.
    void RunFrame();
    // Step 8: resume tasks waiting for the end of the frame.
    void RunEndOfFrame();
    void StopOwnedBy(const Behaviour* owner);
    void StopRecord(TaskRecord& r);
    void StopAll();
    std::size_t RunningCount() const;

    void AddTimedCall(Behaviour* owner, std::string_view name, std::function<void()> fn, double at,
                      float repeat);
    void CancelTimedCalls(const Behaviour* owner, std::string_view name, bool allNames);
    bool HasTimedCall(const Behaviour* owner, std::string_view name) const;

    // Called by awaiters from inside a resumed task.
    static TaskRecord* CurrentRecord();

private:
    void Resume(TaskRecord& r);
    void Finish(TaskRecord& r, TaskState state);
    void Compact();

    std::vector<std::shared_ptr<TaskRecord>> m_tasks;
    struct TimedCall {
        Behaviour* owner;
        std::shared_ptr<struct ObjectLife> ownerLife;
        std::string name;
        std::function<void()> fn;
        double at;
        float repeat;
        bool cancelled;
    };
    std::vector<TimedCall> m_calls;
    bool m_runningCalls = false;
    TaskRecord* m_resuming = nullptr;
    std::vector<TimedCall> m_callsAdded;
};

} // namespace bl
