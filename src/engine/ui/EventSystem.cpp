#include "engine/ui/EventSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/ScreenSpace.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"

namespace bl {

namespace {
// Runs `fn` on every enabled H of exactly this object (enter/exit go to each object
// of the chain that the pointer entered or left).
template <class H, class F> void ExecuteOn(GameObject* go, F&& fn) {
    if (!go) return;
    Ref<GameObject> keep(go);
    // Handlers can change the component list, so the size and the element are read afresh on each
    // step instead of holding an iterator.
    for (size_t i = 0; i < go->Components().size() && keep; ++i) {
        Component* c = go->Components()[i].get();
        if (!c || c->IsDestroying() || !c->Enabled()) continue;
        if (auto* h = dynamic_cast<H*>(c)) fn(*h);
    }
}

GameObject* ParentOf(GameObject* go) {
    Transform* p = go ? go->transform()->Parent() : nullptr;
    return p ? p->gameObject() : nullptr;
}

// The end of a press (its up, the end of its drag) goes to the object that took the
// press, or the nearest ancestor with a handler, even if it has been hidden since:
// a screen that hides a control while a finger holds it (the HUD going away under
// a fall) must still hear that finger lift, or it stays held forever. Only a
// destroyed object, or a handler switched off, misses it.
template <class H, class F> void ExecuteEndOfPress(GameObject* start, F&& fn) {
    for (GameObject* go = start; go; go = ParentOf(go)) {
        if (!detail::HasHandler<H>(*go)) continue;
        ExecuteOn<H>(go, fn);
        return;
    }
}

// The object counts as its own ancestor; a null `go` gives false.
bool IsSelfOrAncestor(GameObject* maybeAncestor, GameObject* go) {
    for (GameObject* g = go; g; g = ParentOf(g))
        if (g == maybeAncestor) return true;
    return false;
}
} // namespace

EventSystem& EventSystem::Current() {
    return Engine::Current().System<UISystem>().Events();
}

Vec2 EventSystem::ToScreenPoint(const Vec2& px) const {
    return PointerToUiScreen(px, float(m_ui.ScreenHeight()));
}

void EventSystem::Reset() {
    // State is dropped without calling handlers, so no exit, up or end-drag is sent.
    for (auto& st : m_pointers)
        st = PointerState{};
    m_selected.Reset();
    m_lastMouse = Vec2(-1);
}

EventSystem::PointerState& EventSystem::StateFor(int id) {
    // A slot already in use for this id wins over a free one, so press and hover state carry over
    // between frames.
    for (auto& st : m_pointers)
        if (st.Active && st.Id == id) return st;
    for (auto& st : m_pointers)
        if (!st.Active) {
            st = PointerState{};
            st.Id = id;
            st.Active = true;
            return st;
        }
    return m_pointers.back();
}

PointerEventData EventSystem::MakeData(const PointerState& st, const Vec2& pos, GameObject* current) const {
    PointerEventData d;
    d.PointerId = st.Id;
    d.Position = pos;
    d.PressPosition = st.PressPosition;
    // Measured from the last stored position, so the data must be built before LastPosition is
    // updated.
    d.Delta = pos - st.LastPosition;
    d.PointerCurrentRaycast = current;
    d.PointerPress = st.Press.Get();
    d.PointerDrag = st.Drag.Get();
    d.Dragging = st.Dragging;
    d.EligibleForClick = st.Eligible;
    return d;
}

bool EventSystem::Raycast(const Vec2& p, UiRaycastHit& hit) {
    return m_ui.Raycast(p, hit);
}

GameObject* EventSystem::HitObject(const Vec2& pos, bool& overUi) {
    UiRaycastHit hit;
    overUi = m_ui.Raycast(pos, hit);
    // Under a non-interactable group the press lands (it blocks what is below) but
    // nothing there hears about it.
    return overUi && hit.Interactable ? hit.Object : nullptr;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    for (auto& st : m_pointers)
        if (st.Active && st.Id == pointerId) return st.OverUi;
    return false;
}

void EventSystem::UpdateHover(PointerState& st, GameObject* over, const Vec2& pos) {
    GameObject* old = st.Hovered.Get();
    if (old == over) return;
    // Finds the nearest object shared by the old and new parent chains. Moving from A to B under
    // the same panel exits A and enters B, while the panel hears nothing. With no new object
    // nothing is shared, so the whole old chain gets exits.
    GameObject* common = nullptr;
    for (GameObject* g = old; g && !common; g = ParentOf(g))
        if (IsSelfOrAncestor(g, over)) common = g;
    const PointerEventData d = MakeData(st, pos, over);
    for (GameObject* g = old; g && g != common; g = ParentOf(g))
        ExecuteOn<IPointerExitHandler>(g, [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
    st.Hovered = over;
    for (GameObject* g = over; g && g != common; g = ParentOf(g))
        ExecuteOn<IPointerEnterHandler>(g, [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
}

void EventSystem::HandlePress(PointerState& st, const Vec2& pos) {
    bool overUi = false;
    GameObject* over = HitObject(pos, overUi);
    st.OverUi = overUi;
    st.Down = true;
    st.PressPosition = pos;
    // Starting from the press point makes the first delta zero.
    st.LastPosition = pos;
    st.Dragging = false;
    UpdateHover(st, over, pos);

    GameObject* clickTarget = FindEventHandler<IPointerClickHandler>(over);
    st.ClickTarget = clickTarget;
    st.Drag = FindEventHandler<IDragHandler>(over);
    // Set before MakeData so that the down handlers see the press as eligible for a click.
    st.Eligible = true;
    const PointerEventData d = MakeData(st, pos, over);
    GameObject* downTarget =
        ExecuteHierarchy<IPointerDownHandler>(over, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // Without a down handler the click target counts as pressed, so it is still the one offered
    // the up event.
    st.Press = downTarget ? downTarget : clickTarget;

    // Pressing outside any Selectable clears the selection.
    Selectable* sel = over ? over->GetComponentInParent<Selectable>() : nullptr;
    m_selected = sel ? sel->gameObject() : nullptr;
}

void EventSystem::HandleMove(PointerState& st, const Vec2& pos) {
    if (st.Down) {
        // A hidden object starts no drag: it would hear the end of a drag that never began.
        if (st.Drag && !st.Dragging && st.Drag->ActiveInHierarchy() &&
            glm::length(pos - st.PressPosition) >= DragThreshold) {
            const PointerEventData d = MakeData(st, pos, st.Hovered.Get());
            ExecuteHierarchy<IBeginDragHandler>(st.Drag.Get(),
                                                [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
            st.Dragging = true;
            // A drag that starts on something else than the pressed object ends that press.
            if (st.Press && st.Press.Get() != st.Drag.Get()) {
                ExecuteHierarchy<IPointerUpHandler>(st.Press.Get(),
                                                    [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
                st.Eligible = false;
                st.Press.Reset();
            }
        }
        if (st.Dragging && st.Drag && pos != st.LastPosition) {
            const PointerEventData d = MakeData(st, pos, st.Hovered.Get());
            ExecuteHierarchy<IDragHandler>(st.Drag.Get(), [&](IDragHandler& h) { h.OnDrag(d); });
        }
        if (pos != st.LastPosition) {
            bool overUi = false;
            GameObject* over = HitObject(pos, overUi);
            st.OverUi = overUi;
            UpdateHover(st, over, pos);
        }
    }
    st.LastPosition = pos;
}

void EventSystem::HandleRelease(PointerState& st, const Vec2& pos) {
    if (!st.Down) return;
    HandleMove(st, pos);
    bool overUi = false;
    GameObject* over = HitObject(pos, overUi);
    const PointerEventData d = MakeData(st, pos, over);
    if (st.Press)
        ExecuteEndOfPress<IPointerUpHandler>(st.Press.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    GameObject* clickNow = FindEventHandler<IPointerClickHandler>(over);
    if (st.Eligible && st.ClickTarget && clickNow == st.ClickTarget.Get())
        ExecuteOn<IPointerClickHandler>(clickNow, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    if (st.Dragging && st.Drag)
        ExecuteEndOfPress<IEndDragHandler>(st.Drag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    st.Down = false;
    st.Dragging = false;
    st.Eligible = false;
    st.Press.Reset();
    st.ClickTarget.Reset();
    st.Drag.Reset();
    // A finger that lifts leaves whatever it was over; the mouse stays where it is.
    if (st.Id != Input::MouseId) {
        UpdateHover(st, nullptr, pos);
        st.OverUi = false;
    }
}

void EventSystem::Process() {
    m_ui.BeginEventPass();
    bool mouseListed = false;
    for (int i = 0; i < Input::PointerCount(); ++i) {
        const Pointer& p = Input::PointerAt(i);
        const Vec2 pos = ToScreenPoint(p.Position);
        PointerState& st = StateFor(p.Id);
        if (p.Id == Input::MouseId) mouseListed = true;
        if (p.PressedThisFrame && p.ReleasedThisFrame) {
            // With both edges in one frame the order matters: release first ends an older press
            // and starts a new one that stays down, while press first is a complete tap.
            if (p.ReleasedBeforePressed) {
                HandleRelease(st, pos);
                HandlePress(st, pos);
            } else {
                if (st.Down) HandleRelease(st, pos);
                HandlePress(st, pos);
                HandleRelease(st, pos);
            }
        } else if (p.PressedThisFrame) {
            // A press still open for this id is closed first, so its handlers get their up event
            // before the targets are overwritten.
            if (st.Down) HandleRelease(st, pos);
            HandlePress(st, pos);
        } else if (p.ReleasedThisFrame) {
            HandleRelease(st, pos);
        } else if (p.Held) {
            HandleMove(st, pos);
        }
    }
    // Presses whose pointer vanished from the list (input reset) end without a click.
    for (auto& st : m_pointers) {
        if (!st.Active || !st.Down) continue;
        if (!Input::FindPointer(st.Id)) {
            // Cleared before the release, which still sends up and end-drag events. Using the last
            // position means no further movement is reported.
            st.Eligible = false;
            HandleRelease(st, st.LastPosition);
        }
    }
    // The mouse highlights what it hovers even with no button down.
    if (!mouseListed) {
        const Vec2 mouse = Input::MousePosition();
        // Raycasts only when the mouse has moved since the last check here; a position of exactly
        // zero is ignored.
        if (mouse != m_lastMouse && mouse != Vec2(0)) {
            m_lastMouse = mouse;
            PointerState& st = StateFor(Input::MouseId);
            const Vec2 pos = ToScreenPoint(mouse);
            bool overUi = false;
            GameObject* over = HitObject(pos, overUi);
            st.OverUi = overUi;
            UpdateHover(st, over, pos);
            st.LastPosition = pos;
        }
    }
    m_ui.EndEventPass();
}

} // namespace bl
