#include "engine/platform/EventPump.h"

#include <SDL2/SDL.h>

#include "engine/platform/ApplicationPause.h"
#include "engine/platform/IPlatformEventSink.h"
#include "engine/platform/Window.h"

namespace bl {

int EventPump::Pump(IPlatformEventSink& sink) {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return 0;
    SDL_Event e;
    int n = 0;
    while (SDL_PollEvent(&e)) {
        Dispatch(e, sink);
        ++n;
    }
    return n;
}

int EventPump::TouchSlot(int64_t fingerId, bool allocate) {
    for (int i = 0; i < kMaxTouches; ++i)
        if (m_used[i] && m_fingers[i] == fingerId) return i + 1;
    if (!allocate) return -1;
    for (int i = 0; i < kMaxTouches; ++i) {
        if (!m_used[i]) {
            m_used[i] = true;
            m_fingers[i] = fingerId;
            return i + 1;
        }
    }
    return -1;
}

void EventPump::ReleaseSlot(int64_t fingerId) {
    for (int i = 0; i < kMaxTouches; ++i)
        if (m_used[i] && m_fingers[i] == fingerId) m_used[i] = false;
}

void EventPump::TouchToPixels(float nx, float ny, float& x, float& y) const {
    const int w = m_window && m_window->IsOpen() ? m_window->DrawableWidth() : m_fallbackW;
    const int h = m_window && m_window->IsOpen() ? m_window->DrawableHeight() : m_fallbackH;
    x = nx * float(w);
    y = ny * float(h);
}

void EventPump::MouseToPixels(int mx, int my, float& x, float& y) const {
    // SDL reports the mouse in screen coordinates; the game works in drawable pixels.
    const float sx = m_window && m_window->IsOpen() ? m_window->PixelScaleX() : 1.f;
    const float sy = m_window && m_window->IsOpen() ? m_window->PixelScaleY() : 1.f;
    x = float(mx) * sx;
    y = float(my) * sy;
}

void EventPump::Dispatch(const SDL_Event& e, IPlatformEventSink& sink) {
    float x = 0, y = 0;
    switch (e.type) {
    case SDL_QUIT:
        if (m_window) m_window->RequestQuit();
        sink.OnQuit();
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            if (m_window) m_window->RequestQuit();
            sink.OnQuit();
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
            int w = e.window.data1, h = e.window.data2;
            if (m_window && m_window->IsOpen()) {
                m_window->RefreshSize();
                w = m_window->DrawableWidth();
                h = m_window->DrawableHeight();
            }
            sink.OnWindowResized(w, h);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            ApplicationPause::SetFocused(false);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            ApplicationPause::SetFocused(true);
        } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            ApplicationPause::SetMinimized(true);
        } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
            ApplicationPause::SetMinimized(false);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        // Touches also arrive as synthetic mouse events; the finger events carry them.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        MouseToPixels(e.button.x, e.button.y, x, y);
        m_mouseDown = true;
        sink.OnPointerDown(0, x, y);
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        MouseToPixels(e.button.x, e.button.y, x, y);
        m_mouseDown = false;
        sink.OnPointerUp(0, x, y);
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        MouseToPixels(e.motion.x, e.motion.y, x, y);
        sink.OnPointerMove(0, x, y);
        break;
    case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        sink.OnScroll(float(e.wheel.x), float(e.wheel.y));
        break;
    case SDL_FINGERDOWN: {
        const int id = TouchSlot(e.tfinger.fingerId, true);
        if (id < 0) break; // more fingers than we track
        TouchToPixels(e.tfinger.x, e.tfinger.y, x, y);
        sink.OnPointerDown(id, x, y);
        break;
    }
    case SDL_FINGERMOTION: {
        const int id = TouchSlot(e.tfinger.fingerId, false);
        if (id < 0) break;
        TouchToPixels(e.tfinger.x, e.tfinger.y, x, y);
        sink.OnPointerMove(id, x, y);
        break;
    }
    case SDL_FINGERUP: {
        const int id = TouchSlot(e.tfinger.fingerId, false);
        if (id < 0) break;
        TouchToPixels(e.tfinger.x, e.tfinger.y, x, y);
        ReleaseSlot(e.tfinger.fingerId);
        sink.OnPointerUp(id, x, y);
        break;
    }
    case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat && m_window) m_window->ToggleFullscreen();
        sink.OnKeyDown(e.key.keysym.sym, e.key.repeat != 0);
        break;
    case SDL_KEYUP:
        sink.OnKeyUp(e.key.keysym.sym);
        break;
    default:
        break;
    }
}

} // namespace bl
