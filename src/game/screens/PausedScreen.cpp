#include "game/screens/PausedScreen.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Time.h"
#include "engine/platform/ApplicationPause.h"
#include "game/screens/UIManager.h"

void PausedScreen::Awake() {
    UISingletonScreen<PausedScreen>::Awake();
    bl::Time::SetTimeScale(0);
    bl::AudioSystem::SetPaused(true);
}

void PausedScreen::Update() {
    if (bl::Time::TimeScale() != 0) bl::Time::SetTimeScale(0);
}

void PausedScreen::OnDestroy() {
    // A pause screen opened in the frame this one is removed owns the pause now.
    if (Instance() != this) return;
    UISingletonScreen<PausedScreen>::OnDestroy();
    bl::Time::SetTimeScale(1);
    // Closed while the application is still away (a new level clearing the
    // popups): the sounds wait for it to come back.
    bl::AudioSystem::SetPaused(UIManager::PauseOnFocusLoss && bl::ApplicationPause::IsPaused());
}

void PausedScreen::OnPointerClick(const bl::PointerEventData&) {
    bl::GameObject::Destroy(gameObject());
}
