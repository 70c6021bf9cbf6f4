#pragma once
// Hands work from any thread (HTTP fetches, the analytics uploader) or from the
// main thread itself back to the main thread. Work posted during frame N runs at
// the start of frame N+1 or later, never in the frame that posted it, so a caller
// can rely on a callback arriving "at least one frame later".
#include <cstdint>
#include <functional>

namespace bl::MainThread {

void Post(std::function<void()> work);

// Runs what was posted before frame `currentFrame` began. Called by the frame loop
// once per frame; tests call it through the engine's frame step.
void Drain(std::uint64_t currentFrame);

// Number of items waiting (for tests and diagnostics).
std::size_t Pending();

// Drops everything pending (engine shutdown, test isolation).
void Clear();

} // namespace bl::MainThread
