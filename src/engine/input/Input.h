#pragma once
// Pointer (mouse and touch), keyboard and game-controller state for the current
// frame, like a game script expects to poll it.
//
// Events arrive through EventSink() (the platform's event pump) or through the
// Inject* calls (tests, bots, replay); both paths do exactly the same: the event is
// queued, and the next BeginFrame() applies everything queued since the previous
// one, in order. So events that arrive between two frames are seen by the whole of
// the next frame (as its "pressed / released this frame" edges), and a press and
// release that arrive together still show both edges. InputSystem does this at the
// start of every engine frame.
// Main thread only. No allocation after start-up: pointers, keys and the event
// queue live in fixed tables.
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Key.h"
#include "engine/input/Pointer.h"

namespace bl {

class IPlatformEventSink;

// One input event as BeginFrame applies it (what a recording holds). Pointer
// events: id and position in pixels; keys: id is the keycode; scroll: x, y;
// resize: x, y are the drawable size in pixels. Game controllers: pad is the
// controller's slot; buttons: id is the PadButton; axes: id is the PadAxis and x
// its raw value (-1..1 sticks, 0..1 triggers, before the dead zone).
struct InputEvent {
    // New types go at the end: recordings name types, but callers may keep the values.
    enum Type : std::uint8_t {
        PointerDown,
        PointerMove,
        PointerUp,
        KeyDown,
        KeyRepeat,
        KeyUp,
        Scroll,
        Resize,
        Quit,
        PadAdded,
        PadRemoved,
        PadButtonDown,
        PadButtonUp,
        PadAxisMotion
    };
    Type type = PointerDown;
    int id = 0;
    float x = 0, y = 0;
    int pad = 0;
};

class Input {
public:
    static constexpr int MouseId = 0;
    // Pointers tracked at once; presses beyond this are dropped (and logged once).
    static constexpr int MaxPointers = 16;
    // Pointer ids from here up are derived: game code moves them in answer to other
    // input (keys and pad driving the on-screen controls as a finger would). The
    // event observer does not see their events, so a recording holds the keys and
    // pad events they come from, and a replay derives the same pointer again.
    static constexpr int FirstDerivedPointerId = 64;
    static bool IsDerivedPointer(int id) { return id >= FirstDerivedPointerId; }
    // Game controllers tracked at once (slots 0..MaxPads-1, reused once unplugged).
    static constexpr int MaxPads = 4;
    static constexpr int AnyPad = -1;
    // Stick and trigger values within this of rest read as rest [0.2].
    static constexpr float DefaultPadDeadZone = 0.2f;

    // Starts a frame: clears the last frame's edges and deltas, forgets pointers
    // lifted last frame, then applies the queued events.
    static void BeginFrame();
    // Forgets everything, queued events too (tests, restarts of a harness).
    static void Reset();

    static void InjectPointerDown(int id, float xPx, float yPx);
    static void InjectPointerMove(int id, float xPx, float yPx);
    static void InjectPointerUp(int id, float xPx, float yPx);
    static void InjectKeyDown(std::int32_t keycode, bool repeat = false);
    static void InjectKeyDown(Key key) { InjectKeyDown(static_cast<std::int32_t>(key)); }
    static void InjectKeyUp(std::int32_t keycode);
    static void InjectKeyUp(Key key) { InjectKeyUp(static_cast<std::int32_t>(key)); }
    static void InjectScroll(float dx, float dy);
    static void InjectResize(int widthPx, int heightPx);
    static void InjectQuit();
    static void InjectPadAdded(int pad);
    // Releases what the pad held (button up edges, axes back to rest).
    static void InjectPadRemoved(int pad);
    static void InjectPadButton(int pad, PadButton button, bool down);
    // value: sticks -1..1, triggers 0..1 (clamped), before the dead zone.
    static void InjectPadAxis(int pad, PadAxis axis, float value);
    // Queues a recorded event exactly as it was (replays).
    static void Inject(const InputEvent& e);

    // Called with every event BeginFrame applies, in order, before it takes effect
    // (input recording); null to stop. One observer at a time.
    using EventObserver = void (*)(void* context, const InputEvent& e);
    static void SetEventObserver(EventObserver observer, void* context);

    // Pointers that are held or were released this frame, in order of their press.
    static int PointerCount();
    static const Pointer& PointerAt(int index);
    // The listed pointer with this id, or nullptr.
    static const Pointer* FindPointer(int id);
    // The earliest pressed pointer still held, else the first listed; nullptr when none.
    static const Pointer* PrimaryPointer();

    // By pointer id: held now / went down this frame / went up this frame.
    static bool GetPointer(int id);
    static bool GetPointerDown(int id);
    static bool GetPointerUp(int id);
    static bool AnyPointerHeld();
    static bool AnyPointerDown();

    // Last known mouse position in pixels (also while no button is down).
    static Vec2 MousePosition();
    // Scroll since the start of the frame, SDL units (positive y = away from the user).
    static Vec2 ScrollDelta();

    // Keys by SDL keycode or Key: held now / pressed this frame (auto-repeat does not
    // count) / released this frame.
    static bool GetKey(std::int32_t keycode);
    static bool GetKeyDown(std::int32_t keycode);
    static bool GetKeyUp(std::int32_t keycode);
    static bool GetKey(Key key) { return GetKey(static_cast<std::int32_t>(key)); }
    static bool GetKeyDown(Key key) { return GetKeyDown(static_cast<std::int32_t>(key)); }
    static bool GetKeyUp(Key key) { return GetKeyUp(static_cast<std::int32_t>(key)); }

    // Game controllers, by slot or AnyPad (the default). Buttons: held now / pressed
    // this frame / released this frame; with AnyPad "down" is any pad's edge.
    static bool PadConnected(int pad);
    static int PadCount();
    static bool GetPadButton(PadButton button, int pad = AnyPad);
    static bool GetPadButtonDown(PadButton button, int pad = AnyPad);
    static bool GetPadButtonUp(PadButton button, int pad = AnyPad);
    // The axis with the dead zone taken out and the rest rescaled, so it still
    // reaches 1 at full travel; with AnyPad the value of largest magnitude.
    static float GetPadAxis(PadAxis axis, int pad = AnyPad);
    static float PadDeadZone();
    static void SetPadDeadZone(float deadZone);

    // Drawable size in pixels from the last resize (0 x 0 before any).
    static int ScreenWidth();
    static int ScreenHeight();
    // The user asked to close the window (stays set until Reset or ClearQuit).
    static bool QuitRequested();
    static void ClearQuit();

    // The sink the platform's event pump delivers into; it forwards to Inject*.
    static IPlatformEventSink& EventSink();

private:
    static void ApplyPointerDown(int id, float xPx, float yPx);
    static void ApplyPointerMove(int id, float xPx, float yPx);
    static void ApplyPointerUp(int id, float xPx, float yPx);
    static void ApplyKeyDown(std::int32_t keycode, bool repeat);
    static void ApplyKeyUp(std::int32_t keycode);
    static void ApplyScroll(float dx, float dy);
    static void ApplyResize(int widthPx, int heightPx);
    static void ApplyQuit();
    static void ApplyPad(const InputEvent& e);
};

} // namespace bl
