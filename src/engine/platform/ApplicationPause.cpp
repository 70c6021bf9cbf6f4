/*
 * Folds three window conditions, focus lost, minimised and hidden, into one paused flag and
 * signals listeners when it flips. Each setter stores its condition in the shared state and then
 * runs Update, which recomputes the flag.
 */
#include "engine/platform/ApplicationPause.h"

#include "engine/core/Log.h"

namespace bl {

namespace {
struct State {
    bool focused = true;
    bool minimized = false;
    bool hidden = false;
    bool paused = false;
    Signal<bool> changed;
};
State& S() {
    static State s;
    return s;
}
void Update() {
    State& s = S();
    const bool paused = !s.focused || s.minimized || s.hidden;
    // Losing focus and then minimising gives one pause signal, and the resume waits until both
    // conditions have cleared.
    if (paused == s.paused) return;
    s.paused = paused;
    Log::Debug(paused ? "application paused" : "application resumed");
    s.changed.Emit(paused);
}
} // namespace

bool ApplicationPause::IsPaused() {
    return S().paused;
}

Connection ApplicationPause::Connect(std::function<void(bool paused)> listener) {
    return S().changed.Connect(std::move(listener));
}

void ApplicationPause::SetFocused(bool focused) {
    S().focused = focused;
    Update();
}

void ApplicationPause::SetMinimized(bool minimized) {
    S().minimized = minimized;
    Update();
}

void ApplicationPause::SetHidden(bool hidden) {
    S().hidden = hidden;
    Update();
}

void ApplicationPause::Reset() {
    State& s = S();
    s.focused = true;
    s.minimized = false;
    s.hidden = false;
    s.paused = false;
}

} // namespace bl
