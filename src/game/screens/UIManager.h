#pragma once
// The screen manager: the one canvas of the run, its permanent screens, the Popup
// and Top layers and the templates of the transient screens.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "engine/scene/Resources.h"

namespace bl {
class RectTransform;
}
class GameScreen;
class GuideScreen;
class MainScreen;
class TouchPad;

class UIManager : public bl::Behaviour {
public:
    static UIManager* Instance() { return s_instance.Get(); }
    std::string_view TypeName() const override { return "UIManager"; }

    std::shared_ptr<bl::Template> CoinUi;
    bl::Ref<bl::RectTransform> Top;
    bl::Ref<bl::RectTransform> Popup;
    bl::Ref<bl::RectTransform> ScoreTipRoot;
    bl::Ref<::MainScreen> MainScreen;
    bl::Ref<::GameScreen> GameScreen;
    bl::Ref<::GuideScreen> GuideScreen; // may be none
    bl::Ref<::TouchPad> TouchPad;
    std::shared_ptr<bl::Template> SuccScreenPrefab;
    std::shared_ptr<bl::Template> FailureScreenPrefab;
    std::shared_ptr<bl::Template> ReviveScreenPrefab;
    std::shared_ptr<bl::Template> PausedScreenPrefab;
    std::shared_ptr<bl::Template> SkinRewardPrefab;
    std::shared_ptr<bl::Template> SettingScreenPrefab;
    std::shared_ptr<bl::Template> LoadErrorScreenPrefab;
    std::shared_ptr<bl::Template> ScoreTipPrefab;
    bl::Ref<bl::GameObject> LoadingScreen;

    void ShowHallUI();
    void ShowGameUI();
    void ShowResultUI();
    void ShowFailUI();
    void ShowSuccScreen();
    void ShowPausedScreen();
    bl::GameObject* ShowSkinReward();
    void ShowSettingScreen();
    void ShowReviveUI() {}
    void SetScore(int score);
    void SetProgresss(float p);
    void ResetGameScreen(int levelNum, float progress, int score);
    // Shows `message` on the loading screen (a level that cannot be loaded).
    void ShowLoadingMessage(const std::string& message);
    // Opens the load error screen over the hall with `message` (or puts the message
    // on the one already open).
    void ShowLoadErrorScreen(const std::string& message);

    // A window run sets it: the application going to the background (focus lost,
    // minimised) while an attempt is being played opens the pause screen, and only
    // the player's tap on it resumes. Sounds are held while the application is
    // away on any screen, and while the pause screen is open until that tap.
    // Headless runs leave it off and never pause.
    static inline bool PauseOnFocusLoss = false;
    // What the application pause does to the game (listener of bl::ApplicationPause).
    void OnApplicationPause(bool paused);
    // A screen too narrow to lay out (bl::AspectGuard) pauses the attempt under it.
    void OnScreenTooNarrow(bool blocking);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void ClearPopup();
    // Creates `prefab` under `layer`; null (logged) when either is missing.
    bl::GameObject* Create(const std::shared_ptr<bl::Template>& prefab, bl::RectTransform* layer,
                           const char* what);
    static void SetShown(bl::Component* screen, bool shown);
    bl::Connection m_applicationPause;
    bl::Connection m_aspectGuard;
    static inline bl::Ref<UIManager> s_instance;
};
