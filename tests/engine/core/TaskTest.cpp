/*
 * Checks coroutine tasks and timed calls that are tied to a behaviour, and the clock they wait on.
 * StartTask runs the body up to its first wait; after that, engine frames resume it, and the
 * returned handle tells how it ended. Deactivating or destroying the owning object ends its tasks
 * and pending calls. Most tests count frames of 1/60 s, so 30 frames stand for half a second.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

using namespace bl;

namespace {

constexpr float kDt = 1.0f / 60.0f;

class Host : public Behaviour {};

class TaskTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so the engine exists before the
    // object and the object before its component. Keep this order.
    Engine engine;
    GameObject* go = GameObject::Create("Host");
    Host* host = go->AddComponent<Host>();
};

// The log is held by reference across the waits, so it must outlive the task.
Task Steps(std::vector<std::string>& log) {
    log.push_back("start");
    co_await NextFrame();
    log.push_back("frame");
    co_await Seconds(0.5f);
    log.push_back("seconds");
    co_await EndOfFrame();
    log.push_back("eof");
}

TEST_F(TaskTest, RunsToFirstWaitAtOnceThenFollowsItsWaits) {
    std::vector<std::string> log;
    auto h = host->StartTask(Steps(log));
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    engine.Step(kDt);
    EXPECT_EQ(log.back(), "frame");
    // The half-second wait starts in the first frame. 28 more frames are 0.47 s, still too short;
    // two more complete it, and the end-of-frame wait finishes within the same frame.
    engine.Run(28, kDt);
    EXPECT_EQ(log.back(), "frame");
    engine.Run(2, kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "frame", "seconds", "eof"}));
    EXPECT_EQ(h.State(), TaskState::Succeeded);
}

Task Forever(int& ticks) {
    while (true) {
        ++ticks;
        co_await NextFrame();
    }
}

TEST_F(TaskTest, StopsWhenItsObjectIsDeactivatedOrDestroyed) {
    int ticks = 0;
    auto h = host->StartTask(Forever(ticks));
    engine.Run(3, kDt);
    // One tick inside StartTask and one in each of the three frames.
    EXPECT_EQ(ticks, 4);
    go->SetActive(false);
    // Deactivation aborts the task at once, without a Step; destruction, further down, needs one.
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(h.State(), TaskState::Aborted);
    go->SetActive(true);
    engine.Run(3, kDt);
    EXPECT_EQ(ticks, 4) << "a stopped task does not come back with its object";

    auto h2 = host->StartTask(Forever(ticks));
    GameObject::Destroy(go);
    engine.Step(kDt);
    EXPECT_FALSE(h2.IsRunning());
}

TEST_F(TaskTest, UnscaledWaitRunsWhileTimeScaleIsZero) {
    bool scaled = false, real = false;
    // The flag is a parameter because a coroutine keeps its parameters in its own frame, while
    // captures stay in the lambda object.
    auto scaledTask = [](bool& f) -> Task {
        co_await Seconds(0.1f);
        f = true;
    };
    auto realTask = [](bool& f) -> Task {
        co_await RealSeconds(0.1f);
        f = true;
    };
    host->StartTask(scaledTask(scaled));
    host->StartTask(realTask(real));
    Time::SetTimeScale(0);
    engine.Run(10, kDt);
    EXPECT_TRUE(real);
    EXPECT_FALSE(scaled);
    // The scaled wait made no progress at scale zero, so it needs its full 0.1 s now; ten frames
    // give 0.17 s.
    Time::SetTimeScale(1);
    engine.Run(10, kDt);
    EXPECT_TRUE(scaled);
}

Task Child(int& v) {
    co_await NextFrame();
    v = 7;
}
Task Parent(int& v, bool& after) {
    co_await Child(v);
    after = v == 7;
}
Task Throwing() {
    // The wait comes first so that the exception is thrown during a Step and not inside StartTask.
    co_await NextFrame();
    throw std::runtime_error("bad step");
}

TEST_F(TaskTest, AwaitsSubTasksUntilAndOtherTasks) {
    int v = 0;
    bool after = false;
    host->StartTask(Parent(v, after));
    // One frame is enough: the child finishes and its parent resumes in the same Step.
    engine.Step(kDt);
    EXPECT_TRUE(after);

    bool flag = false, seen = false;
    auto waiter = [](bool& f, bool& s) -> Task {
        auto until = Until([&] { return f; });
        co_await until;
        s = true;
    };
    host->StartTask(waiter(flag, seen));
    engine.Run(3, kDt);
    EXPECT_FALSE(seen);
    flag = true;
    engine.Step(kDt);
    EXPECT_TRUE(seen);

    int ticks = 0;
    auto loop = host->StartTask(Forever(ticks));
    bool joined = false;
    auto joiner = [](TaskHandle h, bool& j) -> Task {
        co_await h;
        j = true;
    };
    host->StartTask(joiner(loop, joined));
    engine.Run(2, kDt);
    EXPECT_FALSE(joined);
    // A task waiting on a handle also resumes when the awaited task is stopped, not only when it
    // completes.
    loop.Stop();
    engine.Step(kDt);
    EXPECT_TRUE(joined);

    auto failing = host->StartTask(Throwing());
    engine.Step(kDt);
    // The exception does not leave Step; it ends up as the state of the task.
    EXPECT_EQ(failing.State(), TaskState::Failed);
}

TEST_F(TaskTest, TaskMayDeactivateItsOwnObject) {
    auto selfStop = [](GameObject* g, int& after) -> Task {
        co_await NextFrame();
        g->SetActive(false);
        ++after; // runs to the next wait, then the frame is dropped
        co_await NextFrame();
        ++after;
    };
    int after = 0;
    auto h = host->StartTask(selfStop(go, after));
    engine.Run(3, kDt);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(h.State(), TaskState::Aborted);
}

TEST_F(TaskTest, TimedCallsRepeatAndCancel) {
    int once = 0, rep = 0;
    host->Invoke("Once", [&] { ++once; }, 0.25f);
    host->Invoke("Rep", [&] { ++rep; }, 0.1f, 0.1f);
    EXPECT_TRUE(host->IsInvoking("Once"));
    engine.Run(60, kDt); // one second
    EXPECT_EQ(once, 1);
    // Calls fall due at 0.1, 0.2 and so on up to 1.0 s. The tenth lands on the very end of the
    // run, so rounding decides whether it is counted.
    EXPECT_GE(rep, 9);
    EXPECT_LE(rep, 10);
    EXPECT_FALSE(host->IsInvoking("Once"));
    host->CancelInvoke("Rep");
    int before = rep;
    engine.Run(30, kDt);
    EXPECT_EQ(rep, before);
    host->Invoke("Later", [&] { ++once; }, 0.1f);
    // Switching off and on again with no frame in between is enough to drop the pending call.
    go->SetActive(false);
    go->SetActive(true);
    engine.Run(30, kDt);
    EXPECT_EQ(once, 1) << "timed calls stop with their object, like tasks";
}

TEST(TimeTest, ClockFollowsScaleAndFixedSteps) {
    Engine engine;
    struct Counter : Behaviour {
        int fixed = 0;
        void FixedUpdate() override { ++fixed; }
    };
    auto* c = GameObject::Create("C")->AddComponent<Counter>();
    engine.Run(60, 1.0f / 60.0f);
    EXPECT_NEAR(Time::TimeSinceStart(), 1.0, 1e-6);
    EXPECT_EQ(Time::FrameCount(), 60u);
    EXPECT_EQ(c->fixed, 60);
    Time::SetTimeScale(0.5f);
    engine.Run(60, 1.0f / 60.0f);
    EXPECT_NEAR(Time::TimeSinceStart(), 1.5, 1e-6);
    EXPECT_NEAR(Time::UnscaledTime(), 2.0, 1e-6);
    // At half scale, 60 frames advance game time by 0.5 s, which is 30 fixed steps on top of the
    // first 60.
    EXPECT_EQ(c->fixed, 90);
    // A huge frame is capped rather than replayed in full.
    engine.Step(10.0f);
    // Ten seconds at half scale would be 300 fixed steps; at most 8 may run.
    EXPECT_LE(c->fixed, 90 + 8);
}

} // namespace
