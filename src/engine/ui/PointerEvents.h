#pragma once
// Pointer events the EventSystem delivers to UI components. A component receives an
// event by implementing the matching handler interface; an event goes to the
// nearest object, from the one under the pointer up through its ancestors, that
// has an enabled component with that handler (every such component of that object
// is called).
#include "engine/core/Math.h"

namespace bl {

class GameObject;

struct PointerEventData {
    int PointerId = -1;
    // Screen pixels, origin bottom-left, y up (the UI's screen space).
    Vec2 Position{0};
    Vec2 PressPosition{0};
    // Movement since the last event of this pointer, pixels.
    Vec2 Delta{0};
    // The object under the pointer when the event was raised (may be null).
    GameObject* PointerCurrentRaycast = nullptr;
    // The object that received the down (or would receive the click) of this press.
    GameObject* PointerPress = nullptr;
    // The object receiving drag events of this press, if any.
    GameObject* PointerDrag = nullptr;
    bool Dragging = false;
    bool EligibleForClick = false;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& e) = 0;
};

} // namespace bl
