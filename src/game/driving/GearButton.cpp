/*
 * Passes a touch-down on to the wired actions, ignoring the event's details.
 */
#include "game/driving/GearButton.h"

void GearButton::OnPointerDown(const bl::PointerEventData& e) {
    bl::InvokeAll(onPress);
}
