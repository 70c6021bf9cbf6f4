/*
 * Drains SDL's event queue and translates what it finds into sink calls in pixels, with small
 * pointer and controller numbers in place of SDL's ids. Pump feeds Dispatch, which looks up a
 * finger or controller slot, converts the position and then calls the sink. Finger slots and last
 * positions are remembered between events so that held pointers can be released when focus goes.
 * Window events also update the attached window and the application's pause state, which does not
 * pass through the sink.
 */
#include "engine/platform/EventPump.h"

#include <algorithm>

#include <SDL2/SDL.h>

#include "engine/core/Log.h"
#include "engine/platform/ApplicationPause.h"
#include "engine/platform/IPlatformEventSink.h"
#include "engine/platform/Window.h"

namespace bl {

// The sink is not told; the pump keeps no reference to one between calls.
EventPump::~EventPump() {
    for (auto*& pad : m_pads)
        if (pad) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
        }
}

int EventPump::OpenPadCount() const {
    int n = 0;
    for (const auto* pad : m_pads)
        n += pad ? 1 : 0;
    return n;
}

int EventPump::PadSlot(int32_t instanceId) const {
    // The pointer test matters because PadRemoved leaves the old id in place, and unused entries
    // hold 0.
    for (int i = 0; i < kMaxPads; ++i)
        if (m_pads[i] && m_padIds[i] == instanceId) return i;
    return -1;
}

void EventPump::PadAdded(int deviceIndex, IPlatformEventSink& sink) {
    if (!SDL_IsGameController(deviceIndex)) return;
    // SDL reports a controller present at start-up and may report it again; one slot each.
    if (PadSlot(SDL_JoystickGetDeviceInstanceID(deviceIndex)) >= 0) return;
    int slot = -1;
    for (int i = 0; i < kMaxPads && slot < 0; ++i)
        if (!m_pads[i]) slot = i;
    if (slot < 0) {
        Log::Warnf("Input: more than {} game controllers; {} is ignored", kMaxPads,
                   SDL_GameControllerNameForIndex(deviceIndex) ? SDL_GameControllerNameForIndex(deviceIndex)
                                                               : "?");
        return;
    }
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        Log::Warnf("Input: cannot open game controller {}: {}", deviceIndex, SDL_GetError());
        return;
    }
    m_pads[slot] = pad;
    // Opening takes the device index, which can shift as controllers come and go; later events
    // carry the instance id, so that is what is stored.
    m_padIds[slot] = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    const char* name = SDL_GameControllerName(pad);
    Log::Infof("Input: game controller {} \"{}\" connected", slot, name ? name : "?");
    sink.OnPadAdded(slot);
}

void EventPump::PadRemoved(int32_t instanceId, IPlatformEventSink& sink) {
    const int slot = PadSlot(instanceId);
    // A controller that was never given a slot, for instance a fifth one, is dropped here.
    if (slot < 0) return;
    SDL_GameControllerClose(m_pads[slot]);
    m_pads[slot] = nullptr;
    Log::Infof("Input: game controller {} disconnected", slot);
    sink.OnPadRemoved(slot);
}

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

// Finds the pointer id of a finger, which is its slot index plus 1 because 0 is the mouse. Only a
// touch down allocates; a finger unknown on motion or up gives -1 and is ignored. Known fingers
// are searched first, so a repeated down keeps its slot.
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

void EventPump::ReleaseHeldPointers(IPlatformEventSink& sink) {
    // Once the window has lost focus, the release of a button or finger held now may
    // go to another window (or nowhere), and the game would drive on by itself after
    // the pause. So what is held lets go here; a press after coming back is a new one.
    if (m_mouseDown) {
        m_mouseDown = false;
        sink.OnPointerUp(0, m_mousePx[0], m_mousePx[1]);
    }
    for (int i = 0; i < kMaxTouches; ++i) {
        if (!m_used[i]) continue;
        // Once the slot is free, later motion or lift events of this finger find no slot and are
        // dropped, so the sink gets one release.
        m_used[i] = false;
        sink.OnPointerUp(i + 1, m_fingerPx[i][0], m_fingerPx[i][1]);
    }
}

void EventPump::ReleaseSlot(int64_t fingerId) {
    for (int i = 0; i < kMaxTouches; ++i)
        if (m_used[i] && m_fingers[i] == fingerId) m_used[i] = false;
}

// SDL gives touches as fractions of the window: with the fallback size of 1280x720, (0.5, 0.25)
// becomes (640, 180).
void EventPump::TouchToPixels(float nx, float ny, float& x, float& y) const {
    const int w = m_window && m_window->IsOpen() ? m_window->DrawableWidth() : m_fallbackW;
    const int h = m_window && m_window->IsOpen() ? m_window->DrawableHeight() : m_fallbackH;
    x = nx * float(w);
    y = ny * float(h);
}

void EventPump::MouseToPixels(int mx, int my, float& x, float& y) const {
    // SDL reports the mouse in screen coordinates; the game works in drawable pixels.
    const float sx = m_window && m_window->IsOpen() ? m_window->PixelScaleX() : 1.f;
    // With no open window the scale is 1; at a pixel scale of 2, a mouse at 100 becomes 200.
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
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   e.window.event == SDL_WINDOWEVENT_RESIZED) {
            // The event carries window units, which differ from pixels on a high-DPI display.
            // RefreshSize has to run before the drawable size is read, and it also passes the new
            // size to Device.
            int w = e.window.data1, h = e.window.data2;
            if (m_window && m_window->IsOpen()) {
                m_window->RefreshSize();
                w = m_window->DrawableWidth();
                h = m_window->DrawableHeight();
            }
            sink.OnWindowResized(w, h);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Pointers are released before the pause is raised, so the sink has seen the releases
            // by the time pause listeners run.
            ReleaseHeldPointers(sink);
            ApplicationPause::SetFocused(false);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            ApplicationPause::SetFocused(true);
        } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            ApplicationPause::SetMinimized(true);
        } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
            ApplicationPause::SetMinimized(false);
        } else if (e.window.event == SDL_WINDOWEVENT_HIDDEN) {
            // What SDL's browser backend reports for a tab going to the background.
            ApplicationPause::SetHidden(true);
        } else if (e.window.event == SDL_WINDOWEVENT_SHOWN) {
            ApplicationPause::SetHidden(false);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        // Touches also arrive as synthetic mouse events; the finger events carry them.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        MouseToPixels(e.button.x, e.button.y, x, y);
        m_mouseDown = true;
        // Kept up to date here and on motion, so a forced release can report where the pointer
        // last was.
        m_mousePx[0] = x;
        m_mousePx[1] = y;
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
        m_mousePx[0] = x;
        m_mousePx[1] = y;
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
        // Pointer ids of fingers start at 1, the arrays at 0.
        m_fingerPx[id - 1][0] = x;
        m_fingerPx[id - 1][1] = y;
        sink.OnPointerDown(id, x, y);
        break;
    }
    case SDL_FINGERMOTION: {
        const int id = TouchSlot(e.tfinger.fingerId, false);
        if (id < 0) break;
        TouchToPixels(e.tfinger.x, e.tfinger.y, x, y);
        m_fingerPx[id - 1][0] = x;
        m_fingerPx[id - 1][1] = y;
        sink.OnPointerMove(id, x, y);
        break;
    }
    case SDL_FINGERUP: {
        const int id = TouchSlot(e.tfinger.fingerId, false);
        if (id < 0) break;
        TouchToPixels(e.tfinger.x, e.tfinger.y, x, y);
        // Frees the slot for the next finger; id is a local copy and still names the lifted one.
        ReleaseSlot(e.tfinger.fingerId);
        sink.OnPointerUp(id, x, y);
        break;
    }
    case SDL_KEYDOWN:
        // Repeats are skipped, since holding the key would otherwise flip the mode again and
        // again.
        if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat && m_window) m_window->ToggleFullscreen();
        sink.OnKeyDown(e.key.keysym.sym, e.key.repeat != 0);
        break;
    case SDL_KEYUP:
        sink.OnKeyUp(e.key.keysym.sym);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // For this event the which field is a device index; for removal, buttons and axes it is an
        // instance id.
        PadAdded(e.cdevice.which, sink);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        PadRemoved(e.cdevice.which, sink);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const int slot = PadSlot(e.cbutton.which);
        if (slot >= 0) sink.OnPadButton(slot, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    }
    case SDL_CONTROLLERAXISMOTION: {
        // Controllers without a slot are ignored. The lowest value, -32768 / 32767, is about
        // -1.00003, and the clamp brings it to -1.
        const int slot = PadSlot(e.caxis.which);
        // -32768..32767: scale by the positive end so full travel both ways reads 1.
        if (slot >= 0) sink.OnPadAxis(slot, e.caxis.axis, std::max(-1.f, float(e.caxis.value) / 32767.f));
        break;
    }
    default:
        break;
    }
}

} // namespace bl
