#pragma once
// Application pause and resume, as a phone raises them when the game goes to the
// background: the window losing focus, being minimised or hidden (a browser tab in
// the background) pauses; regaining focus while shown resumes. The event pump
// feeds it from SDL window events; headless runs and tests raise the same
// transitions with the setters.
#include <functional>

#include "engine/core/Signal.h"

namespace bl {

class ApplicationPause {
public:
    static bool IsPaused();
    // Listeners are told true on pause and false on resume, only on a change.
    [[nodiscard]] static Connection Connect(std::function<void(bool paused)> listener);

    static void SetFocused(bool focused);
    static void SetMinimized(bool minimized);
    // Hidden without being minimised: the page's tab is in the background.
    static void SetHidden(bool hidden);
    // Back to focused and shown, telling nobody (a new engine or test).
    static void Reset();
};

} // namespace bl
