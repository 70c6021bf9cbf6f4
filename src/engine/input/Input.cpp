/*
 * Collects input events in a queue and turns them into per-frame state for pointers, keys, pads,
 * scroll, screen size and quit. The Inject calls only enqueue; BeginFrame clears last frame's
 * edges and then applies the queue in arrival order through the Apply methods. The query methods
 * read the resulting state, which therefore stays the same between two BeginFrame calls apart from
 * Reset, ClearQuit and the dead zone setter. All of it lives in file-level statics shared by the
 * whole process.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/InputEventSink.h"

namespace bl {
namespace {

// Keycodes below 128 are characters; the rest are scancodes with SDL's mask bit.
// Both fit one flat table, so key state needs no map.
constexpr std::int32_t kScancodeMask = 1 << 30;
constexpr int kCharKeys = 128;
constexpr int kScanKeys = 512;
constexpr int kKeySlots = kCharKeys + kScanKeys;

// Held lasts until the release, while Down and Up are edges that last one frame. A key tapped
// within one frame ends up as Down | Up without Held, so both edges can still be seen.
enum KeyBits : std::uint8_t { kKeyHeld = 1, kKeyDown = 2, kKeyUp = 4 };

constexpr int kPadButtons = static_cast<int>(PadButton::Count);
constexpr int kPadAxes = static_cast<int>(PadAxis::Count);

// Axis values are stored as clamped but otherwise raw; the dead zone is applied on reading, so
// changing it takes effect at once.
struct Pad {
    bool connected = false;
    std::array<std::uint8_t, kPadButtons> buttons{}; // KeyBits
    std::array<float, kPadAxes> axes{};
};

// Only the first pointerCount entries of pointers are live. Reset replaces the whole struct, so a
// field added here is reset to its default along with the rest.
struct State {
    std::array<Pointer, Input::MaxPointers> pointers{};
    int pointerCount = 0;
    std::array<std::uint8_t, kKeySlots> keys{};
    Vec2 mouse{0, 0};
    Vec2 scroll{0, 0};
    int width = 0;
    int height = 0;
    bool quit = false;
    bool overflowLogged = false;
    std::array<Pad, Input::MaxPads> pads{};
    float padDeadZone = Input::DefaultPadDeadZone;
};

State g;

// Events wait here until the next BeginFrame, so whatever arrives between two frames
// (pumped, or injected by a test) is seen by the whole of the next frame.
using Event = InputEvent;
constexpr std::size_t kMaxQueued = 1024;
// Reserved up to the cap that Enqueue enforces, and clearing keeps the capacity, so queueing
// events does not reallocate.
std::vector<Event>& Queue() {
    static std::vector<Event> q = [] {
        std::vector<Event> v;
        v.reserve(kMaxQueued);
        return v;
    }();
    return q;
}
// Kept outside State, so the warning appears once per process even across Reset. The observer
// below survives Reset in the same way.
bool g_queueOverflowLogged = false;
Input::EventObserver g_observer = nullptr;
void* g_observerContext = nullptr;

void Enqueue(Event e) {
    auto& q = Queue();
    // At the cap the newest events are lost and the earlier ones keep their order.
    if (q.size() >= kMaxQueued) {
        if (!g_queueOverflowLogged) {
            g_queueOverflowLogged = true;
            Log::Warnf("Input: more than {} events in one frame; the rest are dropped", kMaxQueued);
        }
        return;
    }
    q.push_back(e);
}

// Maps a keycode to its table slot: 'a' (97) stays 97, and the Up arrow (scancode 82 with the mask
// bit) becomes 128 + 82 = 210. Anything outside both ranges gives -1, which readers treat as not
// pressed and the Apply methods ignore.
int KeySlot(std::int32_t keycode) {
    if (keycode >= 0 && keycode < kCharKeys) return keycode;
    if (keycode & kScancodeMask) {
        std::int32_t sc = keycode & ~kScancodeMask;
        if (sc >= 0 && sc < kScanKeys) return kCharKeys + sc;
    }
    return -1;
}

// Also finds a pointer that was lifted this frame, as its entry stays until the next BeginFrame.
// That call compacts the array, so the returned address must not be kept beyond it.
Pointer* Find(int id) {
    for (int i = 0; i < g.pointerCount; ++i)
        if (g.pointers[i].Id == id) return &g.pointers[i];
    return nullptr;
}

bool KeyBit(std::int32_t keycode, std::uint8_t bit) {
    int s = KeySlot(keycode);
    return s >= 0 && (g.keys[s] & bit) != 0;
}

bool ValidPad(int pad) {
    return pad >= 0 && pad < Input::MaxPads;
}

// With AnyPad one matching pad is enough. The connected flag is not consulted, so the release
// edges of a pad unplugged this frame are still reported.
bool PadBit(PadButton button, int pad, std::uint8_t bit) {
    const int b = static_cast<int>(button);
    if (b < 0 || b >= kPadButtons) return false;
    if (pad == Input::AnyPad) {
        for (const Pad& p : g.pads)
            if (p.buttons[b] & bit) return true;
        return false;
    }
    return ValidPad(pad) && (g.pads[pad].buttons[b] & bit) != 0;
}

// Rescales what lies beyond the dead zone so the output starts at 0 instead of jumping: with a
// zone of 0.2, an input of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and -0.6 gives -0.5.
float WithoutDeadZone(float v) {
    const float dz = g.padDeadZone;
    const float a = std::abs(v);
    if (a <= dz) return 0;
    return std::copysign(std::min(1.f, (a - dz) / (1 - dz)), v);
}

bool IsPadEvent(InputEvent::Type t) {
    // Relies on the pad event types standing together in the enum, with PadAdded first and
    // PadAxisMotion last.
    return t >= InputEvent::PadAdded && t <= InputEvent::PadAxisMotion;
}

} // namespace

// Clearing must come before applying, or the new edges would be wiped. Pointers no longer held are
// dropped here, one frame after their release was visible.
void Input::BeginFrame() {
    int kept = 0;
    for (int i = 0; i < g.pointerCount; ++i) {
        Pointer p = g.pointers[i];
        if (!p.Held) continue;
        p.Delta = {0, 0};
        p.PressedThisFrame = p.ReleasedThisFrame = p.ReleasedBeforePressed = false;
        // Compacts in place: kept never runs ahead of i, so no unread entry is overwritten, and
        // the pointers keep their relative order.
        g.pointers[kept++] = p;
    }
    g.pointerCount = kept;
    for (auto& k : g.keys)
        k &= kKeyHeld;
    for (Pad& pad : g.pads)
        for (auto& b : pad.buttons)
            b &= kKeyHeld;
    g.scroll = {0, 0};
    auto& q = Queue();
    for (const Event& e : q) {
        const bool derived =
            (e.type == Event::PointerDown || e.type == Event::PointerMove || e.type == Event::PointerUp) &&
            IsDerivedPointer(e.id);
        // Derived pointer events are hidden from the observer but still applied below. The
        // observer runs before the event changes any state.
        if (g_observer && !derived) g_observer(g_observerContext, e);
        if (IsPadEvent(e.type)) {
            ApplyPad(e);
            continue;
        }
        switch (e.type) {
        case Event::PointerDown:
            ApplyPointerDown(e.id, e.x, e.y);
            break;
        case Event::PointerMove:
            ApplyPointerMove(e.id, e.x, e.y);
            break;
        case Event::PointerUp:
            ApplyPointerUp(e.id, e.x, e.y);
            break;
        case Event::KeyDown:
            ApplyKeyDown(e.id, false);
            break;
        case Event::KeyRepeat:
            ApplyKeyDown(e.id, true);
            break;
        case Event::KeyUp:
            ApplyKeyUp(e.id);
            break;
        case Event::Scroll:
            ApplyScroll(e.x, e.y);
            break;
        case Event::Resize:
            ApplyResize(static_cast<int>(e.x), static_cast<int>(e.y));
            break;
        case Event::Quit:
            ApplyQuit();
            break;
        default:
            break;
        }
    }
    q.clear();
}

void Input::InjectPointerDown(int id, float xPx, float yPx) {
    Enqueue({Event::PointerDown, id, xPx, yPx});
}
void Input::InjectPointerMove(int id, float xPx, float yPx) {
    Enqueue({Event::PointerMove, id, xPx, yPx});
}
void Input::InjectPointerUp(int id, float xPx, float yPx) {
    Enqueue({Event::PointerUp, id, xPx, yPx});
}
void Input::InjectKeyDown(std::int32_t keycode, bool repeat) {
    Enqueue({repeat ? Event::KeyRepeat : Event::KeyDown, keycode, 0, 0});
}
void Input::InjectKeyUp(std::int32_t keycode) {
    Enqueue({Event::KeyUp, keycode, 0, 0});
}
void Input::InjectScroll(float dx, float dy) {
    Enqueue({Event::Scroll, 0, dx, dy});
}
void Input::InjectResize(int widthPx, int heightPx) {
    // The size travels in the event's float fields and is cast back to int in BeginFrame; floats
    // hold whole numbers exactly up to 16777216.
    Enqueue({Event::Resize, 0, static_cast<float>(widthPx), static_cast<float>(heightPx)});
}
void Input::InjectQuit() {
    Enqueue({Event::Quit, 0, 0, 0});
}

void Input::InjectPadAdded(int pad) {
    Event e{Event::PadAdded, 0, 0, 0};
    e.pad = pad;
    Enqueue(e);
}
void Input::InjectPadRemoved(int pad) {
    Event e{Event::PadRemoved, 0, 0, 0};
    e.pad = pad;
    Enqueue(e);
}
void Input::InjectPadButton(int pad, PadButton button, bool down) {
    Event e{down ? Event::PadButtonDown : Event::PadButtonUp, static_cast<int>(button), 0, 0};
    e.pad = pad;
    Enqueue(e);
}
void Input::InjectPadAxis(int pad, PadAxis axis, float value) {
    Event e{Event::PadAxisMotion, static_cast<int>(axis), value, 0};
    e.pad = pad;
    Enqueue(e);
}

void Input::Inject(const InputEvent& e) {
    Enqueue(e);
}

void Input::SetEventObserver(EventObserver observer, void* context) {
    g_observer = observer;
    g_observerContext = context;
}

// Drops held input, the screen size, the quit flag and queued events, and restores the default
// dead zone. The pointer overflow flag is carried over so that its warning is not repeated.
void Input::Reset() {
    bool logged = g.overflowLogged;
    g = State{};
    g.overflowLogged = logged;
    Queue().clear();
}

// Button and axis events also mark the pad connected, so a pad works even if no PadAdded arrived
// for it.
void Input::ApplyPad(const InputEvent& e) {
    if (!ValidPad(e.pad)) return;
    Pad& pad = g.pads[e.pad];
    switch (e.type) {
    case Event::PadAdded:
        pad.connected = true;
        break;
    case Event::PadRemoved:
        // An unplugged pad lets go of everything, so nothing stays held forever.
        for (auto& b : pad.buttons)
            if (b & kKeyHeld) b = static_cast<std::uint8_t>((b & kKeyDown) | kKeyUp);
        pad.axes.fill(0);
        pad.connected = false;
        break;
    case Event::PadButtonDown:
    case Event::PadButtonUp: {
        if (e.id < 0 || e.id >= kPadButtons) return;
        auto& b = pad.buttons[e.id];
        pad.connected = true;
        if (e.type == Event::PadButtonDown) {
            // The edge is set only on the change from released to held, so a repeated down event
            // gives no second press.
            if (!(b & kKeyHeld)) b |= kKeyDown;
            b |= kKeyHeld;
        } else if (b & kKeyHeld) {
            // Leaves the Down bit alone, so a press and release within one frame reports both.
            b = static_cast<std::uint8_t>((b & ~kKeyHeld) | kKeyUp);
        }
        break;
    }
    case Event::PadAxisMotion: {
        // The finite check must come before the clamp, since a NaN would pass through std::clamp
        // unchanged.
        if (e.id < 0 || e.id >= kPadAxes || !std::isfinite(e.x)) return;
        const bool trigger =
            e.id == static_cast<int>(PadAxis::TriggerLeft) || e.id == static_cast<int>(PadAxis::TriggerRight);
        pad.axes[e.id] = std::clamp(e.x, trigger ? 0.f : -1.f, 1.f);
        pad.connected = true;
        break;
    }
    default:
        break;
    }
}

void Input::ApplyPointerDown(int id, float xPx, float yPx) {
    Vec2 pos{xPx, yPx};
    if (id == MouseId) g.mouse = pos;
    Pointer* p = Find(id);
    if (p && p->Held) {
        // A second down without an up (lost event): treat it as a move.
        p->Delta += pos - p->Position;
        p->Position = pos;
        return;
    }
    if (!p) {
        // Pointers lifted earlier this frame still occupy their slots and count towards the limit
        // until the next BeginFrame.
        if (g.pointerCount == MaxPointers) {
            if (!g.overflowLogged) {
                g.overflowLogged = true;
                Log::Warnf("Input: more than {} pointers down at once; extra presses are ignored",
                           MaxPointers);
            }
            return;
        }
        p = &g.pointers[g.pointerCount++];
        *p = Pointer{};
        p->Id = id;
    } else {
        // Lifted earlier in this frame and pressed again.
        p->ReleasedBeforePressed = true;
    }
    p->Position = pos;
    p->PressPosition = pos;
    // Starts the drag afresh, so the jump from an earlier lift position to the new press does not
    // count as movement. ReleasedThisFrame is left as it was, so a lift and a new press in one
    // frame are both visible.
    p->Delta = {0, 0};
    p->Held = true;
    p->PressedThisFrame = true;
}

void Input::ApplyPointerMove(int id, float xPx, float yPx) {
    Vec2 pos{xPx, yPx};
    if (id == MouseId) g.mouse = pos;
    Pointer* p = Find(id);
    // A mouse moving with no button held has no pointer entry to update; only the mouse position
    // above follows it.
    if (!p || !p->Held) return;
    p->Delta += pos - p->Position;
    p->Position = pos;
}

void Input::ApplyPointerUp(int id, float xPx, float yPx) {
    Vec2 pos{xPx, yPx};
    if (id == MouseId) g.mouse = pos;
    Pointer* p = Find(id);
    if (!p || !p->Held) return;
    // The last stretch of movement is added before the release, so Delta covers the whole path of
    // the frame.
    p->Delta += pos - p->Position;
    p->Position = pos;
    p->Held = false;
    p->ReleasedThisFrame = true;
    // The release is now the latest event, so an earlier lift followed by a press no longer
    // describes the pointer's final state.
    p->ReleasedBeforePressed = false;
}

void Input::ApplyKeyDown(std::int32_t keycode, bool repeat) {
    int s = KeySlot(keycode);
    if (s < 0) return;
    // A repeat for a key not known to be held, for example after a Reset, makes it held without
    // reporting a new press.
    if (!(g.keys[s] & kKeyHeld) && !repeat) g.keys[s] |= kKeyDown;
    g.keys[s] |= kKeyHeld;
}

void Input::ApplyKeyUp(std::int32_t keycode) {
    int s = KeySlot(keycode);
    if (s < 0 || !(g.keys[s] & kKeyHeld)) return;
    g.keys[s] = static_cast<std::uint8_t>((g.keys[s] & ~kKeyHeld) | kKeyUp);
}

void Input::ApplyScroll(float dx, float dy) {
    // Sums up, because several wheel events can arrive in one frame.
    g.scroll += Vec2{dx, dy};
}

void Input::ApplyResize(int widthPx, int heightPx) {
    g.width = widthPx;
    g.height = heightPx;
}

void Input::ApplyQuit() {
    // Stays set across frames until ClearQuit or Reset.
    g.quit = true;
}

int Input::PointerCount() {
    return g.pointerCount;
}

// The index must lie in 0..PointerCount()-1; it is not checked here. The reference points into the
// live array, whose entries move at the next BeginFrame.
const Pointer& Input::PointerAt(int index) {
    return g.pointers[static_cast<std::size_t>(index)];
}

const Pointer* Input::FindPointer(int id) {
    return Find(id);
}

// Prefers the first held pointer and otherwise returns one lifted this frame, so the caller can
// still see the release. Null when there is no pointer at all.
const Pointer* Input::PrimaryPointer() {
    for (int i = 0; i < g.pointerCount; ++i)
        if (g.pointers[i].Held) return &g.pointers[i];
    return g.pointerCount ? &g.pointers[0] : nullptr;
}

bool Input::GetPointer(int id) {
    const Pointer* p = Find(id);
    return p && p->Held;
}

bool Input::GetPointerDown(int id) {
    const Pointer* p = Find(id);
    return p && p->PressedThisFrame;
}

bool Input::GetPointerUp(int id) {
    const Pointer* p = Find(id);
    return p && p->ReleasedThisFrame;
}

bool Input::AnyPointerHeld() {
    for (int i = 0; i < g.pointerCount; ++i)
        if (g.pointers[i].Held) return true;
    return false;
}

bool Input::AnyPointerDown() {
    for (int i = 0; i < g.pointerCount; ++i)
        if (g.pointers[i].PressedThisFrame) return true;
    return false;
}

Vec2 Input::MousePosition() {
    return g.mouse;
}
Vec2 Input::ScrollDelta() {
    return g.scroll;
}

bool Input::GetKey(std::int32_t keycode) {
    return KeyBit(keycode, kKeyHeld);
}
bool Input::GetKeyDown(std::int32_t keycode) {
    return KeyBit(keycode, kKeyDown);
}
bool Input::GetKeyUp(std::int32_t keycode) {
    return KeyBit(keycode, kKeyUp);
}

bool Input::PadConnected(int pad) {
    return ValidPad(pad) && g.pads[pad].connected;
}

int Input::PadCount() {
    int n = 0;
    for (const Pad& p : g.pads)
        n += p.connected ? 1 : 0;
    return n;
}

bool Input::GetPadButton(PadButton button, int pad) {
    return PadBit(button, pad, kKeyHeld);
}
bool Input::GetPadButtonDown(PadButton button, int pad) {
    return PadBit(button, pad, kKeyDown);
}
bool Input::GetPadButtonUp(PadButton button, int pad) {
    return PadBit(button, pad, kKeyUp);
}

float Input::GetPadAxis(PadAxis axis, int pad) {
    const int a = static_cast<int>(axis);
    if (a < 0 || a >= kPadAxes) return 0;
    if (pad != AnyPad) return ValidPad(pad) ? WithoutDeadZone(g.pads[pad].axes[a]) : 0;
    float best = 0;
    // The pad pushed furthest wins whatever its sign, so -0.9 beats 0.5. The dead zone is applied
    // once, to the winner.
    for (const Pad& p : g.pads)
        if (std::abs(p.axes[a]) > std::abs(best)) best = p.axes[a];
    return WithoutDeadZone(best);
}

float Input::PadDeadZone() {
    return g.padDeadZone;
}
void Input::SetPadDeadZone(float deadZone) {
    // The upper limit of 0.95 keeps the divisor 1 - dz in WithoutDeadZone at 0.05 or more. NaN and
    // infinity fall back to the default.
    g.padDeadZone = std::isfinite(deadZone) ? std::clamp(deadZone, 0.f, 0.95f) : DefaultPadDeadZone;
}

int Input::ScreenWidth() {
    return g.width;
}
int Input::ScreenHeight() {
    return g.height;
}
bool Input::QuitRequested() {
    return g.quit;
}
void Input::ClearQuit() {
    g.quit = false;
}

IPlatformEventSink& Input::EventSink() {
    // Created on the first call; later calls return the same sink.
    static InputEventSink sink;
    return sink;
}

} // namespace bl
