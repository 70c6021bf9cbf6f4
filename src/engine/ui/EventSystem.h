#pragma once
// Turns this frame's pointers (Input) into UI events: enter/exit, down, up, click
// and drag, delivered to the topmost raycast target under the pointer (higher
// canvas sorting order first, then later in the hierarchy) and bubbling up to the
// nearest ancestor with a handler. A click is an up over the object that took the
// down. Every press ends: its up (and the end of its drag) reaches the object that
// took it even if that object was hidden meanwhile, so a control never stays held
// by a finger that has lifted. CanvasGroups: a non-interactable group swallows
// presses on its subtree (nothing below it gets events); a group that does not
// block raycasts lets the pointer through its subtree. Owned by UISystem; runs in
// its BeginFrame.
#include <array>
#include <vector>

#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/ui/PointerEvents.h"

namespace bl {

class Graphic;
class UISystem;

struct UiRaycastHit {
    GameObject* Object = nullptr; // the graphic's object
    Graphic* Target = nullptr;
    bool Interactable = true; // false: under a non-interactable group
};

class EventSystem {
public:
    explicit EventSystem(UISystem& ui) : m_ui(ui) {}

    // The UISystem's event system of the current engine (created on first use).
    static EventSystem& Current();

    // Pixels a press must move before it becomes a drag.
    float DragThreshold = 10;

    // Runs one frame of pointer processing (UISystem calls it).
    void Process();

    // The topmost raycast target at a screen point (pixels, y up).
    bool Raycast(const Vec2& screenPoint, UiRaycastHit& hit);
    // True when the pointer (Input id) is over a UI raycast target.
    bool IsPointerOverGameObject(int pointerId = Input::MouseId) const;

    GameObject* SelectedGameObject() const { return m_selected.Get(); }
    void SetSelectedGameObject(GameObject* go) { m_selected = go; }

    // Input's pointer position (pixels, top-left origin) to the UI's screen space.
    Vec2 ToScreenPoint(const Vec2& pointerPx) const;

    // Forgets every press in progress (tests, scene resets).
    void Reset();

private:
    struct PointerState {
        int Id = -1;
        bool Active = false;
        bool Down = false;
        Ref<GameObject> Hovered;
        Ref<GameObject> Press;       // received the down
        Ref<GameObject> ClickTarget; // would receive the click
        Ref<GameObject> Drag;        // receives drag events
        bool Dragging = false;
        bool Eligible = false;
        bool OverUi = false;
        Vec2 PressPosition{0};
        Vec2 LastPosition{0};
    };

    PointerState& StateFor(int id);
    void HandlePress(PointerState& st, const Vec2& pos);
    void HandleMove(PointerState& st, const Vec2& pos);
    void HandleRelease(PointerState& st, const Vec2& pos);
    void UpdateHover(PointerState& st, GameObject* over, const Vec2& pos);
    GameObject* HitObject(const Vec2& pos, bool& overUi);
    PointerEventData MakeData(const PointerState& st, const Vec2& pos, GameObject* current) const;

    UISystem& m_ui;
    std::array<PointerState, Input::MaxPointers + 1> m_pointers{};
    Ref<GameObject> m_selected;
    Vec2 m_lastMouse{-1, -1};
};

// Runs `fn(handler)` on every enabled component of type H on the nearest object,
// from `start` up through its ancestors, that has one. Returns that object.
template <class H, class F> GameObject* ExecuteHierarchy(GameObject* start, F&& fn);
// The object that would handle H for a press on `start` (no call).
template <class H> GameObject* FindEventHandler(GameObject* start);

} // namespace bl

#include "engine/ui/EventSystem.inl"
