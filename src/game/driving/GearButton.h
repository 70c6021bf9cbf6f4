#pragma once
// The drive/reverse control: acts the moment a finger touches it, so a touch that
// is held or dragged away still switches exactly once. Needs a raycast-target
// graphic on its object (or a child) to receive the press.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiAction.h"

class GearButton : public bl::Behaviour,
                   public bl::IPointerDownHandler,
                   public bl::IPointerUpHandler,
                   public bl::IPointerClickHandler,
                   public bl::IDragHandler {
public:
    std::string_view TypeName() const override { return "GearButton"; }

    // Run on touch-down, in order (the HUD wires GameScreen.OnClickGear here).
    std::vector<bl::UiAction> onPress;

    void OnPointerDown(const bl::PointerEventData& e) override;
    void OnPointerUp(const bl::PointerEventData& e) override {}
    void OnPointerClick(const bl::PointerEventData& e) override {}
    void OnDrag(const bl::PointerEventData& e) override {}
};
