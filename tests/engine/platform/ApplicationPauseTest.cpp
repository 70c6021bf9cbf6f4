// Window focus and minimise events raise application pause and resume, once per change.
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/ApplicationPause.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/IPlatformEventSink.h"

namespace {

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

TEST(ApplicationPauseTest, WindowEventsPauseAndResumeOncePerChange) {
    bl::ApplicationPause::Reset();
    std::vector<bool> told;
    bl::Connection c = bl::ApplicationPause::Connect([&](bool paused) { told.push_back(paused); });
    bl::EventPump pump;
    NullSink sink;
    struct Step {
        SDL_WindowEventID event;
        bool paused;
    };
    for (const Step& s : {Step{SDL_WINDOWEVENT_FOCUS_LOST, true}, Step{SDL_WINDOWEVENT_FOCUS_LOST, true},
                          Step{SDL_WINDOWEVENT_MINIMIZED, true}, Step{SDL_WINDOWEVENT_FOCUS_GAINED, true},
                          Step{SDL_WINDOWEVENT_RESTORED, false}, Step{SDL_WINDOWEVENT_MINIMIZED, true},
                          Step{SDL_WINDOWEVENT_RESTORED, false}, Step{SDL_WINDOWEVENT_FOCUS_GAINED, false}}) {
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

// A background tab (SDL's browser backend: hidden, focus untouched) pauses like
// focus loss; hiding stays paused while focus comes and goes, and only being
// shown and focused again resumes.
TEST(ApplicationPauseTest, AHiddenWindowPausesUntilShownAndFocused) {
    bl::ApplicationPause::Reset();
    std::vector<bool> told;
    bl::Connection c = bl::ApplicationPause::Connect([&](bool paused) { told.push_back(paused); });
    bl::EventPump pump;
    NullSink sink;
    struct Step {
        SDL_WindowEventID event;
        bool paused;
    };
    for (const Step& s : {Step{SDL_WINDOWEVENT_HIDDEN, true}, Step{SDL_WINDOWEVENT_FOCUS_GAINED, true},
                          Step{SDL_WINDOWEVENT_SHOWN, false}, Step{SDL_WINDOWEVENT_FOCUS_LOST, true},
                          Step{SDL_WINDOWEVENT_HIDDEN, true}, Step{SDL_WINDOWEVENT_FOCUS_GAINED, true},
                          Step{SDL_WINDOWEVENT_RESTORED, true}, Step{SDL_WINDOWEVENT_SHOWN, false}}) {
        pump.Dispatch(Window(s.event), sink);
        EXPECT_EQ(bl::ApplicationPause::IsPaused(), s.paused) << int(s.event);
    }
    EXPECT_EQ(told, (std::vector<bool>{true, false, true, false}));
    bl::ApplicationPause::Reset();
}

} // namespace
