#pragma once
// Where the event pump delivers what the user did. The input module implements it.
// Positions are drawable pixels, origin top-left, y down. Pointer 0 is the mouse
// (left button); touch fingers get ids from 1 up, reused once lifted.
#include <cstdint>

namespace bl {

class IPlatformEventSink {
public:
    virtual ~IPlatformEventSink() = default;
    virtual void OnPointerDown(int pointerId, float xPx, float yPx) = 0;
    virtual void OnPointerMove(int pointerId, float xPx, float yPx) = 0;
    virtual void OnPointerUp(int pointerId, float xPx, float yPx) = 0;
    // keycode is an SDL_Keycode (SDLK_*); repeat is true for auto-repeat downs.
    virtual void OnKeyDown(int32_t keycode, bool repeat) = 0;
    virtual void OnKeyUp(int32_t keycode) = 0;
    // Mouse wheel, in SDL's scroll units (positive y = away from the user).
    virtual void OnScroll(float dx, float dy) {}
    // Game controllers by slot (0 up, reused once unplugged); button is an
    // SDL_GameControllerButton, axis an SDL_GameControllerAxis with its value
    // scaled to -1..1 (triggers 0..1).
    virtual void OnPadAdded(int pad) {}
    virtual void OnPadRemoved(int pad) {}
    virtual void OnPadButton(int pad, int button, bool down) {}
    virtual void OnPadAxis(int pad, int axis, float value) {}
    // New drawable size in pixels.
    virtual void OnWindowResized(int widthPx, int heightPx) = 0;
    virtual void OnQuit() = 0;
};

} // namespace bl
