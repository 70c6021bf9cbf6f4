#include "game/screens/MultiImageButton.h"

#include "engine/ui/Graphic.h"

void MultiImageButton::DoStateTransition(bl::SelectionState state, bool instant) {
    bl::Color colour{1, 1, 1, 1};
    switch (state) {
    case bl::SelectionState::Normal:
        colour = Colors.NormalColor;
        break;
    case bl::SelectionState::Highlighted:
        colour = Colors.HighlightedColor;
        break;
    case bl::SelectionState::Pressed:
        colour = Colors.PressedColor;
        break;
    case bl::SelectionState::Selected:
        colour = Colors.SelectedColor;
        break;
    case bl::SelectionState::Disabled:
        colour = Colors.DisabledColor;
        break;
    }
    // The whole subtree, inactive parts included, so a child switched on later
    // does not show a stale tint.
    for (bl::Graphic* g : gameObject()->GetComponentsInChildren<bl::Graphic>(true))
        g->CrossFadeColor(colour, instant ? 0.f : Colors.FadeDuration, true, true);
}
