#include "engine/core/MainThread.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

#include "engine/core/Log.h"

namespace bl::MainThread {
namespace {

struct Item {
    std::uint64_t frame;
    std::function<void()> work;
};

struct TimedItem {
    Clock::time_point due;
    std::uint64_t frame;
    std::function<void()> work;
};

std::mutex g_mutex;
std::deque<Item> g_queue;
std::vector<TimedItem> g_timed;  // ordered by due time, ties in posting order
std::uint64_t g_frameOfPost = 0; // the frame being run on the main thread
Clock::time_point g_now{};       // the time of the last Drain
bool g_haveNow = false;          // false until the first Drain after a Clear
std::vector<Item> g_ready;       // reused by Drain (main thread only) so a quiet frame allocates nothing

Clock::time_point NowLocked() {
    return g_haveNow ? g_now : Clock::now();
}

} // namespace

void Post(std::function<void()> work) {
    std::lock_guard lock(g_mutex);
    g_queue.push_back({g_frameOfPost, std::move(work)});
}

void PostAfter(std::chrono::milliseconds delay, std::function<void()> work) {
    std::lock_guard lock(g_mutex);
    const Clock::time_point due = NowLocked() + std::max(delay, std::chrono::milliseconds(0));
    auto at = std::upper_bound(g_timed.begin(), g_timed.end(), due,
                               [](Clock::time_point t, const TimedItem& item) { return t < item.due; });
    g_timed.insert(at, TimedItem{due, g_frameOfPost, std::move(work)});
}

void Drain(std::uint64_t currentFrame) {
    Drain(currentFrame, Clock::now());
}

void Drain(std::uint64_t currentFrame, Clock::time_point now) {
    auto& ready = g_ready;
    ready.clear();
    {
        std::lock_guard lock(g_mutex);
        g_frameOfPost = currentFrame;
        g_now = g_haveNow ? std::max(g_now, now) : now;
        g_haveNow = true;
        while (!g_queue.empty() && g_queue.front().frame < currentFrame) {
            ready.push_back(std::move(g_queue.front()));
            g_queue.pop_front();
        }
        // Due work posted in this very frame waits for the next one, like Post.
        auto due = g_timed.begin();
        while (due != g_timed.end() && due->due <= g_now)
            ++due;
        auto kept = g_timed.begin();
        for (auto it = g_timed.begin(); it != due; ++it) {
            if (it->frame < currentFrame) {
                ready.push_back({it->frame, std::move(it->work)});
            } else {
                if (kept != it) *kept = std::move(*it);
                ++kept;
            }
        }
        g_timed.erase(kept, due);
    }
    for (auto& item : ready) {
        try {
            item.work();
        } catch (const std::exception& e) {
            Log::Errorf("main-thread callback failed: {}", e.what());
        }
    }
    ready.clear();
}

Clock::time_point Now() {
    std::lock_guard lock(g_mutex);
    return NowLocked();
}

std::size_t Pending() {
    std::lock_guard lock(g_mutex);
    return g_queue.size();
}

void Clear() {
    std::lock_guard lock(g_mutex);
    g_queue.clear();
    g_timed.clear();
    g_frameOfPost = 0; // a new engine counts frames from 1 again
    g_haveNow = false;
}

} // namespace bl::MainThread
