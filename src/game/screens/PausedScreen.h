#pragma once
// The pause screen: game time and every sound stand still while it is open; a tap
// anywhere on it closes it and lets both run again. It holds the time scale at 0
// while open, so a screen above it that gives time back when it closes (the
// settings screen, open when the window lost focus) does not resume the game.
#include "engine/ui/PointerEvents.h"
#include "game/core/UISingletonScreen.h"

class PausedScreen : public UISingletonScreen<PausedScreen>, public bl::IPointerClickHandler {
public:
    std::string_view TypeName() const override { return "PausedScreen"; }

    void OnPointerClick(const bl::PointerEventData& e) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};
