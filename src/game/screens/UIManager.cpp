#include "game/screens/UIManager.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/platform/ApplicationPause.h"
#include "engine/scene/SceneFormat.h"
#include "engine/ui/AspectGuard.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GamePlay.h"
#include "game/driving/GameScreen.h"
#include "game/driving/GuideScreen.h"
#include "game/screens/FailScreen.h"
#include "game/screens/LoadErrorScreen.h"
#include "game/screens/MainScreen.h"
#include "game/screens/PausedScreen.h"
#include "game/screens/SuccScreen.h"
#include "game/screens/TouchPad.h"

namespace {

// A singleton screen counts as open until its object is really gone; one that an
// emptied Popup is about to remove at the end of this frame is not open any more,
// so a state change and a new screen in the same frame still show the new screen.
template <class T> bool IsOpen() {
    T* screen = T::Instance();
    return screen && !screen->gameObject()->IsDestroying();
}

} // namespace

void UIManager::Awake() {
    if (s_instance && s_instance.Get() != this) {
        bl::GameObject::Destroy(gameObject());
        return;
    }
    s_instance = this;
    m_applicationPause = bl::ApplicationPause::Connect([this](bool paused) { OnApplicationPause(paused); });
    m_aspectGuard = bl::AspectGuard::ConnectChanged([this](bool blocking) { OnScreenTooNarrow(blocking); });
}

void UIManager::OnDestroy() {
    m_applicationPause.Disconnect();
    m_aspectGuard.Disconnect();
    if (s_instance.Get() == this) s_instance.Reset();
}

void UIManager::OnApplicationPause(bool paused) {
    if (!PauseOnFocusLoss) return;
    if (!paused) {
        // Coming back leaves the pause screen up, its sounds held with it: the
        // player resumes when ready. Anywhere else the sounds go on at once.
        if (!IsOpen<PausedScreen>()) bl::AudioSystem::SetPaused(false);
        return;
    }
    // Nothing keeps playing in the background, whatever screen is up.
    bl::AudioSystem::SetPaused(true);
    // While a reward scene is up the manager is switched off; the hall and the
    // result screens have no attempt running that could be lost.
    GamePlay* game = GamePlay::Instance();
    if (!gameObject()->ActiveInHierarchy() || !game || game->GameState != ::GameState::Gaming) return;
    ShowPausedScreen();
}

void UIManager::OnScreenTooNarrow(bool blocking) {
    // The attempt cannot be seen while the screen asks to be turned: it waits under
    // the pause screen, which stays when the screen is wide again until the player
    // taps to go on.
    if (!blocking) return;
    GamePlay* game = GamePlay::Instance();
    if (!gameObject()->ActiveInHierarchy() || !game || game->GameState != ::GameState::Gaming) return;
    ShowPausedScreen();
}

void UIManager::SetShown(bl::Component* screen, bool shown) {
    if (screen) screen->gameObject()->SetActive(shown);
}

void UIManager::ClearPopup() {
    if (!Popup) return;
    for (bl::Transform* child : Popup->Children())
        bl::GameObject::Destroy(child->gameObject());
}

bl::GameObject* UIManager::Create(const std::shared_ptr<bl::Template>& prefab, bl::RectTransform* layer,
                                  const char* what) {
    if (!prefab || !layer) {
        bl::Log::Warnf("UIManager: no {} to show", what);
        return nullptr;
    }
    return bl::SceneFormat::Instantiate(*prefab, layer);
}

void UIManager::ShowHallUI() {
    SetShown(GameScreen, false);
    SetShown(MainScreen, true);
    SetShown(TouchPad, true);
    ClearPopup();
}

void UIManager::ShowGameUI() {
    SetShown(GameScreen, true);
    SetShown(MainScreen, false);
    SetShown(TouchPad, true);
    ClearPopup();
    if (MainScreen) MainScreen->NeedClickToStart = false;
}

void UIManager::ShowResultUI() {
    SetShown(MainScreen, false);
    SetShown(TouchPad, false);
    ClearPopup();
}

void UIManager::ShowFailUI() {
    SetShown(GameScreen, false);
    if (!IsOpen<FailScreen>()) Create(FailureScreenPrefab, Popup, "failure screen");
}

void UIManager::ShowSuccScreen() {
    if (!IsOpen<SuccScreen>()) Create(SuccScreenPrefab, Popup, "success screen");
}

void UIManager::ShowPausedScreen() {
    if (!IsOpen<PausedScreen>()) Create(PausedScreenPrefab, Popup, "pause screen");
}

bl::GameObject* UIManager::ShowSkinReward() {
    return Create(SkinRewardPrefab, Popup, "skin reward screen");
}

void UIManager::ShowSettingScreen() {
    Create(SettingScreenPrefab, Top, "settings screen");
}

void UIManager::ShowLoadErrorScreen(const std::string& message) {
    LoadErrorScreen* screen = IsOpen<LoadErrorScreen>() ? LoadErrorScreen::Instance() : nullptr;
    if (!screen) {
        bl::GameObject* go = Create(LoadErrorScreenPrefab, Popup, "load error screen");
        screen = go ? go->GetComponent<LoadErrorScreen>() : nullptr;
    }
    if (screen) screen->SetMessage(message);
}

void UIManager::SetScore(int score) {
    if (GameScreen) GameScreen->SetScore(score);
}

void UIManager::SetProgresss(float p) {
    if (GameScreen) GameScreen->SetProgresss(p, false);
}

void UIManager::ResetGameScreen(int levelNum, float progress, int score) {
    if (!GameScreen) return;
    GameScreen->SetLevel(levelNum);
    GameScreen->SetProgresss(progress, false);
    GameScreen->SetScore(score);
}

void UIManager::ShowLoadingMessage(const std::string& message) {
    if (!LoadingScreen) return;
    bl::Text* text = nullptr;
    for (bl::Text* t : LoadingScreen->GetComponentsInChildren<bl::Text>(true))
        if (t->gameObject()->name == "Message") {
            text = t;
            break;
        }
    if (!text) {
        bl::Log::Warnf("UIManager: the loading screen has no Message text for \"{}\"", message);
        return;
    }
    text->SetText(message);
}
