#include "game/screens/PausedScreen.h"

#include "engine/core/Time.h"

void PausedScreen::Awake() {
    UISingletonScreen<PausedScreen>::Awake();
    bl::Time::SetTimeScale(0);
}

void PausedScreen::Update() {
    if (bl::Time::TimeScale() != 0) bl::Time::SetTimeScale(0);
}

void PausedScreen::OnDestroy() {
    // A pause screen opened in the frame this one is removed owns the pause now.
    if (Instance() != this) return;
    UISingletonScreen<PausedScreen>::OnDestroy();
    bl::Time::SetTimeScale(1);
}

void PausedScreen::OnPointerClick(const bl::PointerEventData&) {
    bl::GameObject::Destroy(gameObject());
}
