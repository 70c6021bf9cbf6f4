// Window focus and minimise events raise application pause and resume, once per change.
#include <initializer_list>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/ApplicationPause.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/IPlatformEventSink.h"

namespace {

// Dispatch needs a sink, but this test reads the pause state from ApplicationPause, so each
// handler is empty.
struct NullSink : bl::IPlatformEventSink {
    void OnPointerDown(int, float, float) override {}
    void OnPointerMove(int, float, float) override {}
    void OnPointerUp(int, float, float) override {}
    void OnKeyDown(int32_t, bool) override {}
    void OnKeyUp(int32_t) override {}
    void OnWindowResized(int, int) override {}
    void OnQuit() override {}
};

SDL_Event Window(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    return e;
}

struct Step {
    SDL_WindowEventID event;
    bool paused; // after the event
};

// Dispatches `steps` in order, checking the pause state after each; a listener is
// told of each change once, and no more after it is released.
void ExpectPauseAfterEach(std::initializer_list<Step> steps) {
    bl::ApplicationPause::Reset();
    std::vector<bool> told;
    bl::Connection c = bl::ApplicationPause::Connect([&](bool paused) { told.push_back(paused); });
    bl::EventPump pump;
    NullSink sink;
    for (const Step& s : steps) {
        pump.Dispatch(Window(s.event), sink);
        EXPECT_EQ(bl::ApplicationPause::IsPaused(), s.paused) << int(s.event);
    }
    EXPECT_EQ(told, (std::vector<bool>{true, false, true, false}));

    c.Disconnect();
    bl::ApplicationPause::SetFocused(false);
    EXPECT_EQ(told.size(), 4u) << "a released listener is not called";
    bl::ApplicationPause::Reset();
    EXPECT_FALSE(bl::ApplicationPause::IsPaused());
}

TEST(ApplicationPauseTest, WindowEventsPauseAndResumeOncePerChange) {
    ExpectPauseAfterEach({{SDL_WINDOWEVENT_FOCUS_LOST, true},
                          {SDL_WINDOWEVENT_FOCUS_LOST, true},
                          {SDL_WINDOWEVENT_MINIMIZED, true},
                          {SDL_WINDOWEVENT_FOCUS_GAINED, true},
                          {SDL_WINDOWEVENT_RESTORED, false},
                          {SDL_WINDOWEVENT_MINIMIZED, true},
                          {SDL_WINDOWEVENT_RESTORED, false},
                          {SDL_WINDOWEVENT_FOCUS_GAINED, false}});
}

// A background tab (SDL's browser backend: hidden, focus untouched) pauses like
// focus loss; hiding stays paused while focus comes and goes, and only being
// shown and focused again resumes.
TEST(ApplicationPauseTest, AHiddenWindowPausesUntilShownAndFocused) {
    ExpectPauseAfterEach({{SDL_WINDOWEVENT_HIDDEN, true},
                          {SDL_WINDOWEVENT_FOCUS_GAINED, true},
                          {SDL_WINDOWEVENT_SHOWN, false},
                          {SDL_WINDOWEVENT_FOCUS_LOST, true},
                          {SDL_WINDOWEVENT_HIDDEN, true},
                          {SDL_WINDOWEVENT_FOCUS_GAINED, true},
                          {SDL_WINDOWEVENT_RESTORED, true},
                          {SDL_WINDOWEVENT_SHOWN, false}});
}

} // namespace
