#pragma once
// Hands work from any thread (HTTP completions, timers of the outside services) or
// from the main thread itself back to the main thread. Work posted during frame N
// runs at the start of frame N+1 or later, never in the frame that posted it, so a
// caller can rely on a callback arriving "at least one frame later".
#include <chrono>
#include <cstdint>
#include <functional>

namespace bl::MainThread {

using Clock = std::chrono::steady_clock;

void Post(std::function<void()> work);

// Runs `work` at the first Drain, in a later frame, whose time is at least `delay`
// past Now(). Real time, not game time: network time-outs and retry waits must not
// stretch with the time scale or race ahead in a headless run. Work due at the same
// time runs in the order it was posted. To call it off, let `work` check a token.
void PostAfter(std::chrono::milliseconds delay, std::function<void()> work);

// Runs what was posted before frame `currentFrame` began, and the delayed work that
// is due by then. Called by the frame loop once per frame (the time is read from
// the steady clock); tests call it through the engine's frame step.
void Drain(std::uint64_t currentFrame);
// The same with the frame's time given, so a test steps time itself. The time must
// not go back (Clear starts over).
void Drain(std::uint64_t currentFrame, Clock::time_point now);

// The time of the last Drain (the start of the current frame on the main thread);
// the steady clock's time before the first. Delays of PostAfter count from here.
Clock::time_point Now();

// Number of items waiting to run at the next frame, delayed work not counted (for
// tests and diagnostics).
std::size_t Pending();

// Drops everything pending, delayed work included (engine shutdown, test isolation).
void Clear();

} // namespace bl::MainThread
