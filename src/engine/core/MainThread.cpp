#include "engine/core/MainThread.h"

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

std::mutex g_mutex;
std::deque<Item> g_queue;
std::uint64_t g_frameOfPost = 0; // the frame being run on the main thread
std::vector<Item> g_ready;        // reused by Drain (main thread only) so a quiet frame allocates nothing

} // namespace

void Post(std::function<void()> work) {
    std::lock_guard lock(g_mutex);
    g_queue.push_back({g_frameOfPost, std::move(work)});
}

void Drain(std::uint64_t currentFrame) {
    auto& ready = g_ready;
    ready.clear();
    {
        std::lock_guard lock(g_mutex);
        g_frameOfPost = currentFrame;
        while (!g_queue.empty() && g_queue.front().frame < currentFrame) {
            ready.push_back(std::move(g_queue.front()));
            g_queue.pop_front();
        }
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

std::size_t Pending() {
    std::lock_guard lock(g_mutex);
    return g_queue.size();
}

void Clear() {
    std::lock_guard lock(g_mutex);
    g_queue.clear();
    g_frameOfPost = 0; // a new engine counts frames from 1 again
}

} // namespace bl::MainThread
