/*
 * Pointer events only set flags; Evaluate turns these, the forced state, the groups and the event
 * system's selection into one state, and Refresh passes it to DoStateTransition when it changed.
 * Update repeats this because interactability and selection can change without a pointer event
 * reaching this widget.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UISystem.h"

namespace bl {

const bl::Color& ColorBlock::For(SelectionState s) const {
    switch (s) {
    case SelectionState::Highlighted:
        return HighlightedColor;
    case SelectionState::Pressed:
        return PressedColor;
    case SelectionState::Selected:
        return SelectedColor;
    case SelectionState::Disabled:
        return DisabledColor;
    default:
        return NormalColor;
    }
}

Selectable::~Selectable() = default;

void Selectable::Awake() {
    if (!TargetGraphic) TargetGraphic = gameObject()->GetComponent<Graphic>();
}

bool Selectable::IsInteractable() const {
    return Interactable && m_groups.AllowsInteraction(*gameObject());
}

// The order of the tests is the priority: a selected widget under the pointer shows Selected, not
// Highlighted, and a press shows over both.
SelectionState Selectable::Evaluate() const {
    if (m_forced) return m_forcedState;
    if (!IsInteractable()) return SelectionState::Disabled;
    if (m_pointerDown) return SelectionState::Pressed;
    if (Engine::HasCurrent())
        if (auto* ui = Engine::Current().FindSystem<UISystem>())
            if (ui->Events().SelectedGameObject() == gameObject()) return SelectionState::Selected;
    if (m_pointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Refresh(bool instant) {
    const SelectionState s = Evaluate();
    // An instant refresh goes through even for an unchanged state, so a fade still running is
    // replaced by the final colour.
    if (m_hasState && s == m_state && !instant) return;
    m_state = s;
    m_hasState = true;
    DoStateTransition(s, instant);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    // Looked up again for a graphic that was added after Awake.
    if (!TargetGraphic) TargetGraphic = gameObject()->GetComponent<Graphic>();
    Graphic* g = TargetGraphic.Get();
    if (!g) return;
    const bl::Color target = Colors.For(state) * Colors.ColorMultiplier;
    g->CrossFadeColor(target, instant ? 0.f : Colors.FadeDuration, true, true);
}

void Selectable::ForceState(SelectionState s) {
    m_forced = true;
    m_forcedState = s;
    Refresh(true);
}

void Selectable::ClearForcedState() {
    m_forced = false;
    Refresh(true);
}

void Selectable::OnEnable() {
    Refresh(true);
}

void Selectable::OnDisable() {
    // A widget hidden while hovered or held must not come back highlighted or pressed.
    m_pointerDown = false;
    m_pointerInside = false;
    m_hasState = false;
    if (Graphic* g = TargetGraphic.Get())
        g->CrossFadeColor(Colors.NormalColor * Colors.ColorMultiplier, 0, true);
}

void Selectable::Update() {
    Refresh(false);
}

void Selectable::OnPointerDown(const PointerEventData&) {
    // A press that begins while disabled is not recorded, so enabling the widget in mid-press does
    // not show it pressed.
    if (!IsInteractable()) return;
    m_pointerDown = true;
    Refresh(false);
}

void Selectable::OnPointerUp(const PointerEventData&) {
    m_pointerDown = false;
    // A hidden button hears its press end too; its look is set when it shows again.
    if (IsActiveAndEnabled()) Refresh(false);
}

void Selectable::OnPointerEnter(const PointerEventData&) {
    // Hover is recorded even while disabled, so the highlight appears once interaction is allowed.
    m_pointerInside = true;
    Refresh(false);
}

void Selectable::OnPointerExit(const PointerEventData&) {
    m_pointerInside = false;
    Refresh(false);
}

} // namespace bl
