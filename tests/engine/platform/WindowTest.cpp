/*
 * Feeds hand-made SDL events through EventPump and checks the calls that reach a recording sink,
 * then opens a real window and follows a resize and a close through it. A pump without a window
 * scales touches by its fallback size; one with a window also keeps that window's size and quit
 * flag current. The sink stores calls in order, so the tests find them by index. The window test
 * changes the screen size held by Device, which outlives the window, and resets it at the end.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

#include "engine/platform/Device.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/IPlatformEventSink.h"
#include "engine/platform/Window.h"

using namespace bl;

namespace {

// Flattens every callback into one record so that order across kinds can be checked. Key calls
// carry the key code in id, and a resize carries its width and height in x and y.
struct RecordingSink : IPlatformEventSink {
    struct Call {
        char kind; // d m u k K r q
        int id;
        float x, y;
    };
    std::vector<Call> calls;
    void OnPointerDown(int id, float x, float y) override { calls.push_back({'d', id, x, y}); }
    void OnPointerMove(int id, float x, float y) override { calls.push_back({'m', id, x, y}); }
    void OnPointerUp(int id, float x, float y) override { calls.push_back({'u', id, x, y}); }
    // The flag is dropped, so these tests say nothing about its value.
    void OnKeyDown(int32_t key, bool) override { calls.push_back({'k', key, 0, 0}); }
    void OnKeyUp(int32_t key) override { calls.push_back({'K', key, 0, 0}); }
    void OnWindowResized(int w, int h) override { calls.push_back({'r', 0, float(w), float(h)}); }
    void OnQuit() override { calls.push_back({'q', 0, 0, 0}); }
};

// SDL gives finger positions as fractions of the window, 0 to 1, not as pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// SDL_Event is a union, so only the member that belongs to the type is filled in. Passing
// SDL_TOUCH_MOUSEID as which marks the event as one SDL made from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
    }
    return e;
}

} // namespace

TEST(EventPump, MouseIsPointerZeroAndTouchesGetReusableIds) {
    EventPump pump;
    // Finger fractions are multiplied by this size: 0.5, 0.5 becomes 500, 250, and a y of 1.0
    // becomes 500.
    pump.SetFallbackSize(1000, 500);
    RecordingSink sink;
    pump.Dispatch(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20), sink);
    pump.Dispatch(Mouse(SDL_MOUSEMOTION, 11, 21), sink);
    pump.Dispatch(Mouse(SDL_MOUSEBUTTONUP, 12, 22), sink);
    // Synthetic mouse events from touches must not double the pointer.
    pump.Dispatch(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID), sink);
    pump.Dispatch(Finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f), sink);
    pump.Dispatch(Finger(SDL_FINGERDOWN, 99, 0.1f, 0.2f), sink);
    pump.Dispatch(Finger(SDL_FINGERMOTION, 77, 0.25f, 1.0f), sink);
    pump.Dispatch(Finger(SDL_FINGERUP, 77, 0.25f, 1.0f), sink);
    pump.Dispatch(Finger(SDL_FINGERDOWN, 55, 0.0f, 0.0f), sink);
    pump.Dispatch(Finger(SDL_FINGERMOTION, 12345, 0.0f, 0.0f), sink); // unknown finger

    // Ten events go in; the synthetic mouse press and the unknown finger give no call. This must
    // be an ASSERT, as the lines below index up to 7.
    ASSERT_EQ(sink.calls.size(), 8u);
    EXPECT_EQ(sink.calls[0].kind, 'd');
    EXPECT_EQ(sink.calls[0].id, 0);
    EXPECT_FLOAT_EQ(sink.calls[0].x, 10.f);
    EXPECT_EQ(sink.calls[2].kind, 'u');
    EXPECT_EQ(sink.calls[3].id, 1); // finger 77
    EXPECT_FLOAT_EQ(sink.calls[3].x, 500.f);
    EXPECT_FLOAT_EQ(sink.calls[3].y, 250.f);
    EXPECT_EQ(sink.calls[4].id, 2); // finger 99
    EXPECT_EQ(sink.calls[5].kind, 'm');
    EXPECT_EQ(sink.calls[5].id, 1);
    EXPECT_FLOAT_EQ(sink.calls[5].y, 500.f);
    EXPECT_EQ(sink.calls[6].kind, 'u');
    // Finger 99 still holds id 2, so finger 55 gets the freed 1 and not a new 3.
    EXPECT_EQ(sink.calls[7].id, 1); // slot of the lifted finger is reused
}

TEST(EventPump, KeysAndQuit) {
    EventPump pump;
    RecordingSink sink;
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    // The sink gets this key code, which follows the keyboard layout, and not the scancode.
    k.key.keysym.sym = SDLK_r;
    pump.Dispatch(k, sink);
    k.type = SDL_KEYUP;
    pump.Dispatch(k, sink);
    SDL_Event q{};
    q.type = SDL_QUIT;
    pump.Dispatch(q, sink);
    ASSERT_EQ(sink.calls.size(), 3u);
    EXPECT_EQ(sink.calls[0].kind, 'k');
    EXPECT_EQ(sink.calls[0].id, SDLK_r);
    EXPECT_EQ(sink.calls[1].kind, 'K');
    EXPECT_EQ(sink.calls[2].kind, 'q');
}

TEST(Window, OpensGles3OffscreenAndReportsCloseAsQuit) {
    Window window;
    WindowConfig cfg;
    cfg.Width = 320;
    cfg.Height = 200;
    // A machine without a display or GLES 3 skips the test and doesn't fail it.
    if (!window.Open(cfg)) GTEST_SKIP() << "no GLES 3 context: " << window.Error();
    EXPECT_EQ(window.Width(), 320);
    // On a high-density display the drawable has more pixels than the window has units, hence "at
    // least" and not "equal".
    EXPECT_GE(window.DrawableWidth(), 320);
    EXPECT_EQ(Device::ScreenWidth(), window.DrawableWidth());

    EventPump pump(&window);
    RecordingSink sink;

    // The window is really resized, and the matching event is then dispatched by hand so the test
    // needn't wait for SDL to deliver its own.
    SDL_SetWindowSize(window.Native(), 400, 300);
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resized.window.windowID = window.WindowId();
    resized.window.data1 = 400;
    resized.window.data2 = 300;
    pump.Dispatch(resized, sink);
    ASSERT_FALSE(sink.calls.empty());
    EXPECT_EQ(sink.calls.back().kind, 'r');
    EXPECT_EQ(sink.calls.back().x, float(window.DrawableWidth())) << "resize reports drawable pixels";
    EXPECT_EQ(window.Width(), 400);
    EXPECT_EQ(Device::ScreenWidth(), window.DrawableWidth());

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = window.WindowId();
    // Goes to the back of SDL's queue, behind anything the resize may have put there, so the quit
    // should be the last call recorded.
    SDL_PushEvent(&close);
    pump.Pump(sink);
    EXPECT_TRUE(window.QuitRequested());
    ASSERT_FALSE(sink.calls.empty());
    EXPECT_EQ(sink.calls.back().kind, 'q');
    window.Close();
    // Keeps a later test in the same process from seeing this window's size.
    Device::SetScreenSize(0, 0);
}

TEST(Window, UnknownPresetFailsWithClearError) {
    Window window;
    WindowConfig cfg;
    cfg.DevicePreset = "fridge";
    EXPECT_FALSE(window.Open(cfg));
    // Open would also fail without a display, so the message has to name the preset to show that
    // this was the reason.
    EXPECT_NE(window.Error().find("fridge"), std::string::npos);
    EXPECT_EQ(window.ReportOpenFailure(), kExitNoDisplay);
}
