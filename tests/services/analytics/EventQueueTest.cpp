// The persistent queue: bounded, oldest dropped first, nothing accepted lost.
#include "services/analytics/EventQueue.h"

#include <csignal>
#include <set>

#include <sys/wait.h>

#include "AnalyticsTestSupport.h"
#include "services/analytics/EventLogClient.h"
#include "services/analytics/GameAnalyticsClient.h"

using namespace bl::svc;

namespace {

// Exercises the queue's row limit and its durability. The first tests open a queue with a tiny
// capacity, append past it and compare the surviving ids and the dropped count. The last one forks
// a writer that reports each accepted event through a pipe, kills it, then reopens the profile and
// looks for every reported number.
class EventQueueTest : public analytics_test::ProfileTest {
protected:
    std::vector<std::int64_t> Ids(const EventQueue& q) {
        std::vector<std::int64_t> ids;
        q.ForEach([&](const EventQueue::Row& r) { ids.push_back(r.Id); });
        return ids;
    }
};

TEST_F(EventQueueTest, FullQueueDropsOldestPendingAndCountsThem) {
    EventQueue q;
    ASSERT_TRUE(q.Open(Profile(), 5));
    std::vector<std::int64_t> appended;
    // Eight rows go into five places, so the first three are pushed out: the survivors start at
    // index 3 and the dropped count is 3.
    for (int i = 0; i < 8; ++i)
        appended.push_back(q.Append("game", "design", "{}", EventQueue::State::Pending, i));
    EXPECT_EQ(Ids(q), std::vector<std::int64_t>(appended.begin() + 3, appended.end()));
    EXPECT_EQ(q.DroppedCount(), 3);
}

TEST_F(EventQueueTest, FinishedRowsMakeRoomBeforePendingOnes) {
    EventQueue q;
    ASSERT_TRUE(q.Open(Profile(), 4));
    auto a = q.Append("game", "design", "{}", EventQueue::State::Pending, 0);
    auto b = q.Append("game", "design", "{}", EventQueue::State::Pending, 0);
    q.Append("log", "log", "{}", EventQueue::State::Recorded, 0);
    ASSERT_TRUE(q.SetState({b}, EventQueue::State::Sent));
    // This row takes the fourth and last place, so e and f must each push one row out. Two
    // finished rows are there to give way, which is why a, the oldest of all, stays.
    auto d = q.Append("game", "design", "{}", EventQueue::State::Pending, 0);
    auto e = q.Append("game", "design", "{}", EventQueue::State::Pending, 0);
    auto f = q.Append("game", "design", "{}", EventQueue::State::Pending, 0);
    // The sent and the recorded row went first; nothing pending was lost.
    EXPECT_EQ(Ids(q), (std::vector<std::int64_t>{a, d, e, f}));
    EXPECT_EQ(q.DroppedCount(), 0);
}

TEST_F(EventQueueTest, DroppedCountSurvivesReopening) {
    {
        // The inner scope closes the first queue before the second one opens the profile. Five
        // rows into two places drop three, and that count has to come from storage.
        EventQueue q;
        ASSERT_TRUE(q.Open(Profile(), 2));
        for (int i = 0; i < 5; ++i)
            q.Append("game", "design", "{}", EventQueue::State::Pending, i);
    }
    EventQueue again;
    ASSERT_TRUE(again.Open(Profile(), 2));
    EXPECT_EQ(again.DroppedCount(), 3);
}

// A writer process is killed in the middle of a burst; every event it reported as
// accepted must be in the queue afterwards.
TEST_F(EventQueueTest, AcceptedEventsSurviveTheWriterBeingKilled) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        // Both clients write to the same profile, so the burst also mixes two writers on one
        // queue.
        GameAnalyticsClient client(Profile());
        EventLogClient log(Profile());
        if (!client.Initialize("test-game", "test-secret")) ::_exit(2);
        for (int i = 0; i < 1000000; ++i) {
            bool ok = i % 2 ? client.AddDesignEvent("burst:e" + std::to_string(i))
                            : log.LogEvent("burst e" + std::to_string(i));
            if (!ok) continue;
            std::int32_t id = i;
            // The number is sent only after the call returned true, so whatever the parent reads
            // was accepted. The child leaves through _exit in every case, which keeps it from
            // running the parent's test teardown.
            if (::write(fds[1], &id, sizeof id) != sizeof id) ::_exit(3);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::set<int> accepted;
    std::int32_t id;
    while (accepted.size() < 300 && ::read(fds[0], &id, sizeof id) == sizeof id)
        accepted.insert(id);
    ::kill(child, SIGKILL);
    // Numbers still in the pipe were accepted too and count. The loop ends because the killed
    // child held the last open write end; the parent closed its own copy earlier.
    while (::read(fds[0], &id, sizeof id) == sizeof id)
        accepted.insert(id);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that ended by itself, with code 0, 2 or 3, fails here, since it would not prove
    // anything about a kill.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer should have been killed mid-burst";
    ASSERT_GE(accepted.size(), 300u);

    EventQueue q;
    ASSERT_TRUE(q.Open(Profile()));
    std::set<int> stored;
    q.ForEach([&](const EventQueue::Row& row) {
        auto pos = row.Body.find("burst");
        ASSERT_NE(pos, std::string::npos) << row.Body;
        // Skips "burst", one separator and the "e": seven characters. Both "burst:e12" and "burst
        // e12" give 12.
        stored.insert(std::stoi(row.Body.substr(pos + 7)));
    });
    for (int a : accepted)
        EXPECT_TRUE(stored.count(a)) << "accepted event " << a << " is missing";
}

} // namespace
