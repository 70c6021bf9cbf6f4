#pragma once
// The full-screen touch surface under the HUD: every press, release and drag that
// no widget above takes goes to the game controller.
#include "engine/core/Behaviour.h"
#include "engine/ui/PointerEvents.h"

class TouchPad : public bl::Behaviour,
                 public bl::IPointerDownHandler,
                 public bl::IPointerUpHandler,
                 public bl::IDragHandler {
public:
    std::string_view TypeName() const override { return "TouchPad"; }

    void OnPointerDown(const bl::PointerEventData& e) override;
    void OnPointerUp(const bl::PointerEventData& e) override;
    void OnDrag(const bl::PointerEventData& e) override;
};
