#pragma once
// A push button: a click (press and release on the button) while interactable
// raises OnClick and runs the actions configured in the scene file.
#include <vector>

#include "engine/core/Signal.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiAction.h"

namespace bl {

class Button : public Selectable, public IPointerClickHandler {
public:
    Button() = default;
    std::string_view TypeName() const override { return "Button"; }

    Signal<> OnClick;
    std::vector<UiAction> OnClickActions;

    void OnPointerClick(const PointerEventData& e) override;
    // Clicks the button from code (does nothing when not interactable).
    void Press();
};

} // namespace bl
