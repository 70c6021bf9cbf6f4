#pragma once
// Tasks: C++20 coroutines that wait across frames.
//
//   Task Blink(Lamp& lamp) {
//       while (true) { lamp.Toggle(); co_await Seconds(0.5f); }
//   }
//   behaviour.StartTask(Blink(lamp));
//
// Awaitables: NextFrame(), Seconds(t) (scaled game time), RealSeconds(t) (unscaled),
// EndOfFrame(), Until(predicate), another Task (runs it as a sub-step), or a
// TaskHandle (waits until that task ends). A task has explicit states and is run
// by the engine's scheduler in a deterministic order (start order).
//
// Make what is awaited in a statement of its own when its arguments are
// temporaries that own something (lambdas with captures, std::function, strings):
//     Task fade = FadeAlpha([ref] { ... }, ...);  co_await fade;
// g++ 12 destroys the temporaries of a co_await expression twice.
#include <exception>
#include <functional>
#include <memory>

#include "engine/core/Coroutine.h"

namespace bl {

class Behaviour;
struct TaskRecord;

enum class TaskState { Running, Succeeded, Failed, Aborted };

class Task {
public:
    struct promise_type {
        TaskRecord* record = nullptr;
        std::coroutine_handle<> continuation; // parent waiting on this sub-task
        std::exception_ptr error;

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : m_handle(h) {}
    Task(Task&& o) noexcept : m_handle(o.m_handle) { o.m_handle = {}; }
    Task& operator=(Task&& o) noexcept;
    Task(const Task&) = delete;
    ~Task();

    bool Valid() const { return static_cast<bool>(m_handle); }
    Handle Release() {
        auto h = m_handle;
        m_handle = {};
        return h;
    }

    // co_await of a sub-task: it runs as part of the awaiting task.
    bool await_ready() const noexcept { return !m_handle || m_handle.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent);
    void await_resume();

private:
    Handle m_handle;
};

// Handle to a started task; reads its state and stops it.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<TaskRecord> r) : m_record(std::move(r)) {}
    bool IsRunning() const;
    TaskState State() const;
    void Stop();
    explicit operator bool() const { return IsRunning(); }

    bool await_ready() const { return !IsRunning(); }
    void await_suspend(std::coroutine_handle<Task::promise_type> h);
    void await_resume() const {}

private:
    friend class TaskScheduler;
    std::shared_ptr<TaskRecord> m_record; // kept so the final state stays readable
};

enum class WaitKind { None, NextFrame, Seconds, RealSeconds, EndOfFrame, Until };

struct WaitAwaiter {
    WaitKind kind;
    float seconds = 0;
    std::function<bool()> predicate;
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<Task::promise_type> h);
    void await_resume() const noexcept {}
};

inline WaitAwaiter NextFrame() { return {WaitKind::NextFrame}; }
inline WaitAwaiter Seconds(float s) { return {WaitKind::Seconds, s}; }
inline WaitAwaiter RealSeconds(float s) { return {WaitKind::RealSeconds, s}; }
inline WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame}; }
inline WaitAwaiter Until(std::function<bool()> pred) { return {WaitKind::Until, 0, std::move(pred)}; }

struct TaskRecord {
    Task::Handle root;
    std::coroutine_handle<> current; // innermost running frame (root or a sub-task)
    Behaviour* owner = nullptr;      // may be null for engine-owned tasks
    std::shared_ptr<struct ObjectLife> ownerLife;
    TaskState state = TaskState::Running;
    WaitKind wait = WaitKind::None;
    double wakeAt = 0;                 // game or real time, by kind
    std::uint64_t wakeFrame = 0;       // for NextFrame
    std::function<bool()> predicate;   // for Until
    ~TaskRecord();
};

} // namespace bl
