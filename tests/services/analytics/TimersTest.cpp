// Named timers measure only the time they were running, on the injected clock.
#include "services/analytics/GameAnalyticsClient.h"

#include "AnalyticsTestSupport.h"

using namespace bl::svc;

namespace {

// Drives the named timers with a clock the test moves by hand, so the expected times are exact and
// nothing has to sleep. The client is never initialised, which timers do not need.
class TimersTest : public analytics_test::ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        GameAnalyticsClient::Options options;
        // The lambda reads m_now through the fixture, so the client must not outlive it; TearDown
        // resets the client first.
        options.MonotonicMs = [this] { return m_now; };
        m_client = std::make_unique<GameAnalyticsClient>(Profile(), options);
    }
    void TearDown() override {
        m_client.reset();
        ProfileTest::TearDown();
    }
    std::int64_t m_now = 1000;
    std::unique_ptr<GameAnalyticsClient> m_client;
};

TEST_F(TimersTest, PausedTimeIsNotCounted) {
    m_client->StartTimer("unit-1");
    m_now += 100;
    m_client->PauseTimer("unit-1");
    m_now += 5000;
    m_client->PauseTimer("unit-1"); // a second pause changes nothing
    m_client->ResumeTimer("unit-1");
    m_now += 30;
    m_client->ResumeTimer("unit-1"); // nor does a second resume
    m_now += 20;
    // 100 before the pause, then 30 and 20 after it; the 5000 while paused are left out.
    EXPECT_EQ(m_client->StopTimer("unit-1"), 150);
    EXPECT_EQ(m_client->StopTimer("unit-1"), 0) << "a stopped timer is gone";
}

TEST_F(TimersTest, TimersAreIndependentAndRestartable) {
    m_client->StartTimer("a");
    m_now += 10;
    m_client->StartTimer("b");
    m_now += 10;
    m_client->StartTimer("a"); // restart
    m_now += 5;
    // The restart discards the first 20 and leaves 5. Timer b started at 1010 and stops at 1025,
    // so it gives 15.
    EXPECT_EQ(m_client->StopTimer("a"), 5);
    EXPECT_EQ(m_client->StopTimer("b"), 15);
    EXPECT_EQ(m_client->StopTimer("never"), 0);
}

TEST_F(TimersTest, StoppingAPausedTimerGivesTheTimeBeforeThePause) {
    m_client->StartTimer("a");
    m_now += 40;
    m_client->PauseTimer("a");
    m_now += 1000;
    EXPECT_EQ(m_client->StopTimer("a"), 40);
}

} // namespace
