/*
 * Pointer clicks and code calls share one path, Press, so both pass the same checks.
 */
#include "engine/ui/Button.h"

namespace bl {

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    OnClick.Emit();
    InvokeAll(OnClickActions);
}

} // namespace bl
