#pragma once
// Turns SDL events into calls on an IPlatformEventSink: pointer (mouse and touch),
// keys, resize, quit. F11 toggles fullscreen here as well as being forwarded.
#include <cstdint>

union SDL_Event;

namespace bl {

class IPlatformEventSink;
class Window;

class EventPump {
public:
    // window may be null (headless: events injected by tests still translate).
    explicit EventPump(Window* window = nullptr) : m_window(window) {}
    void SetWindow(Window* window) { m_window = window; }

    // Drains SDL's queue. Returns the number of events handled.
    int Pump(IPlatformEventSink& sink);
    // Translates one event; exposed for tests and for callers with their own loop.
    void Dispatch(const SDL_Event& event, IPlatformEventSink& sink);

    // Pixel size used to scale normalised touch positions when no window is open.
    void SetFallbackSize(int widthPx, int heightPx) { m_fallbackW = widthPx; m_fallbackH = heightPx; }

private:
    int TouchSlot(int64_t fingerId, bool allocate);
    void ReleaseSlot(int64_t fingerId);
    void TouchToPixels(float nx, float ny, float& x, float& y) const;
    void MouseToPixels(int mx, int my, float& x, float& y) const;

    static constexpr int kMaxTouches = 10;
    Window* m_window;
    int64_t m_fingers[kMaxTouches] = {};
    bool m_used[kMaxTouches] = {};
    bool m_mouseDown = false;
    int m_fallbackW = 1280;
    int m_fallbackH = 720;
};

} // namespace bl
