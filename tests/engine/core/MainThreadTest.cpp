// The main-thread queue's delayed work: it runs once its real-time delay has
// passed by the frames' clock, never in the frame that posted it, in due order, and
// Clear drops it with the rest.
#include "engine/core/MainThread.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace bl;
using namespace std::chrono_literals;

namespace {

class MainThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::Clear();
        Frame(0ms);
    }
    void TearDown() override { MainThread::Clear(); }
    // One frame, `step` of real time after the previous one.
    void Frame(std::chrono::milliseconds step) {
        m_now += step;
        MainThread::Drain(++m_frame, m_now);
    }
    std::uint64_t m_frame = 0;
    MainThread::Clock::time_point m_now = MainThread::Clock::now();
    std::vector<std::string> m_ran;
};

TEST_F(MainThreadTest, DelayedWorkRunsOnceItsDelayHasPassedInDueOrder) {
    MainThread::PostAfter(300ms, [&] { m_ran.push_back("late"); });
    MainThread::PostAfter(100ms, [&] { m_ran.push_back("early"); });
    MainThread::PostAfter(100ms, [&] { m_ran.push_back("early, posted second"); });
    MainThread::Post([&] { m_ran.push_back("next frame"); });
    EXPECT_EQ(MainThread::Pending(), 1u) << "delayed work is not counted as waiting for the next frame";

    Frame(99ms);
    EXPECT_EQ(m_ran, (std::vector<std::string>{"next frame"}));
    Frame(1ms);
    EXPECT_EQ(m_ran, (std::vector<std::string>{"next frame", "early", "early, posted second"}));
    Frame(150ms);
    EXPECT_EQ(m_ran.size(), 3u);
    Frame(50ms);
    EXPECT_EQ(m_ran.back(), "late");
    Frame(10s);
    EXPECT_EQ(m_ran.size(), 4u) << "each runs once";
}

TEST_F(MainThreadTest, DelaysCountFromTheFrameAndNeverRunInThePostingFrame) {
    // Posted from within a frame: zero delay is already due, but not in this frame.
    MainThread::Post([&] { MainThread::PostAfter(0ms, [&] { m_ran.push_back("zero"); }); });
    Frame(5ms);
    EXPECT_TRUE(m_ran.empty());
    Frame(0ms);
    EXPECT_EQ(m_ran, (std::vector<std::string>{"zero"}));

    // The delay counts from the start of the posting frame, not from the post.
    const auto frameStart = MainThread::Now();
    EXPECT_EQ(frameStart, m_now);
    MainThread::PostAfter(40ms, [&] { m_ran.push_back("forty"); });
    Frame(40ms);
    EXPECT_EQ(m_ran.back(), "forty");

    // A frame whose clock reads earlier than the last one does not turn time back.
    MainThread::PostAfter(10ms, [&] { m_ran.push_back("ten"); });
    MainThread::Drain(++m_frame, m_now - 1h);
    EXPECT_EQ(m_ran.back(), "forty");
    Frame(10ms);
    EXPECT_EQ(m_ran.back(), "ten");
}

TEST_F(MainThreadTest, DelayedWorkFromAnotherThreadAndClear) {
    std::thread([&] { MainThread::PostAfter(20ms, [&] { m_ran.push_back("from a worker"); }); }).join();
    Frame(20ms);
    EXPECT_EQ(m_ran, (std::vector<std::string>{"from a worker"}));

    MainThread::PostAfter(20ms, [&] { m_ran.push_back("dropped"); });
    MainThread::Post([&] { m_ran.push_back("dropped too"); });
    MainThread::Clear();
    m_frame = 0;
    Frame(1h);
    Frame(1h);
    EXPECT_EQ(m_ran.size(), 1u);
}

} // namespace
