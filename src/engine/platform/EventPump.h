#pragma once
// Turns SDL events into calls on an IPlatformEventSink: pointer (mouse and touch),
// keys, game controllers, resize, quit. F11 toggles fullscreen here as well as
// being forwarded. Controllers are opened when SDL reports them added (also those
// present when its game-controller subsystem starts) and closed when removed;
// each gets the lowest free slot. When the window loses focus, the mouse button and
// the fingers held then are released (their real release may never reach us).
#include <cstdint>

union SDL_Event;
struct _SDL_GameController;

namespace bl {

class IPlatformEventSink;
class Window;

class EventPump {
public:
    // window may be null (headless: events injected by tests still translate).
    explicit EventPump(Window* window = nullptr) : m_window(window) {}
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;
    void SetWindow(Window* window) { m_window = window; }

    // Drains SDL's queue. Returns the number of events handled.
    int Pump(IPlatformEventSink& sink);
    // Translates one event; exposed for tests and for callers with their own loop.
    void Dispatch(const SDL_Event& event, IPlatformEventSink& sink);

    // Pixel size used to scale normalised touch positions when no window is open.
    void SetFallbackSize(int widthPx, int heightPx) {
        m_fallbackW = widthPx;
        m_fallbackH = heightPx;
    }

    static constexpr int kMaxPads = 4;
    // Controllers open now.
    int OpenPadCount() const;

private:
    int TouchSlot(int64_t fingerId, bool allocate);
    void PadAdded(int deviceIndex, IPlatformEventSink& sink);
    void PadRemoved(int32_t instanceId, IPlatformEventSink& sink);
    int PadSlot(int32_t instanceId) const;
    void ReleaseSlot(int64_t fingerId);
    void ReleaseHeldPointers(IPlatformEventSink& sink);
    void TouchToPixels(float nx, float ny, float& x, float& y) const;
    void MouseToPixels(int mx, int my, float& x, float& y) const;

    static constexpr int kMaxTouches = 10;
    Window* m_window;
    int64_t m_fingers[kMaxTouches] = {};
    bool m_used[kMaxTouches] = {};
    bool m_mouseDown = false;
    float m_mousePx[2] = {0, 0};           // last mouse position, drawable pixels
    float m_fingerPx[kMaxTouches][2] = {}; // last position of each finger slot
    _SDL_GameController* m_pads[kMaxPads] = {};
    int32_t m_padIds[kMaxPads] = {};
    int m_fallbackW = 1280;
    int m_fallbackH = 720;
};

} // namespace bl
