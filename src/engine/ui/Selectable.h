#pragma once
// Base of interactive widgets (Button): tracks hover, press and selection, and
// tints its target graphic with the colour block's colour for the state, fading on
// unscaled time. Derived widgets may change how a state is shown by overriding
// DoStateTransition.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace bl {

enum class SelectionState : int { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

struct ColorBlock {
    bl::Color NormalColor{1, 1, 1, 1};
    bl::Color HighlightedColor{0.96f, 0.96f, 0.96f, 1};
    bl::Color PressedColor{0.78f, 0.78f, 0.78f, 1};
    bl::Color SelectedColor{0.96f, 0.96f, 0.96f, 1};
    bl::Color DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float ColorMultiplier = 1; // 1..5, scales the state colour
    float FadeDuration = 0.1f; // seconds, unscaled
    const bl::Color& For(SelectionState s) const;
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    ~Selectable() override;

    bool Interactable = true;
    Ref<Graphic> TargetGraphic; // defaults to a graphic on the same object
    ColorBlock Colors;

    // Interactable here and allowed by every CanvasGroup above.
    bool IsInteractable() const;
    SelectionState CurrentState() const { return m_state; }
    // Shows a state regardless of the pointer (galleries, screenshots); Clear to stop.
    void ForceState(SelectionState s);
    void ClearForcedState();

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerEnter(const PointerEventData& e) override;
    void OnPointerExit(const PointerEventData& e) override;

protected:
    Selectable() = default;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Shows `state`: by default cross-fades the target graphic to the block's colour
    // times the multiplier (at once when `instant`).
    virtual void DoStateTransition(SelectionState state, bool instant);

    bool IsPointerInside() const { return m_pointerInside; }
    bool IsPointerDown() const { return m_pointerDown; }

private:
    SelectionState Evaluate() const;
    void Refresh(bool instant);

    SelectionState m_state = SelectionState::Normal;
    bool m_hasState = false;
    bool m_pointerInside = false;
    bool m_pointerDown = false;
    bool m_forced = false;
    SelectionState m_forcedState = SelectionState::Normal;
    // Asked every frame (Update's state); the groups above are found once per change
    // of the hierarchy.
    mutable CanvasGroup::Chain m_groups;
};

} // namespace bl
