#pragma once
// The driving HUD: the wheel with its hold area, the gear control, speed and level
// labels and the level's buttons; runs the engine-start sequence.
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "engine/tween/Tween.h"
#include "game/core/GameTypes.h"

namespace bl {
class Animator;
class Image;
class RectTransform;
class Text;
class Texture;
} // namespace bl
class BigMap;
class GuideScreen;
class UISteeringWheel;

class GameScreen : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "GameScreen"; }

    bl::Ref<bl::Text> SpeedText;
    bl::Ref<bl::Text> LevelText;
    bl::Ref<bl::Animator> BtnResset;
    bl::Ref<bl::GameObject> StartScreen;
    bl::Ref<bl::Animator> Gear;
    bl::Ref<bl::Animator> SteeringWheel;
    bl::Ref<bl::RectTransform> SteeringWheelRectTransform;
    float SteeringWheelRadius = 165; // canvas units
    float SpeakerRadius = 45;        // canvas units
    bl::Ref<::UISteeringWheel> UISteeringWheel;
    bl::Ref<bl::Animator> DamageFx;
    bl::Ref<GuideScreen> Guide;
    bl::Ref<::BigMap> BigMap; // optional until the big map exists
    bl::Ref<bl::Image> ViewIcon;
    std::vector<std::shared_ptr<bl::Texture>> ViewIconSprites;
    bl::Ref<bl::GameObject> BtnBusView;
    // The pointer (Input id) of the press being tested, and the one that steers
    // while held. The game controller sets it before OnPress.
    int ActivePointerId = 0;

    // Press test for ActivePointerId; true when the press lies on the steering
    // control, and then isOnWheel tells whether it is on the ring.
    bool OnPress(bool& isOnWheel);
    void OnPress();
    void OnHold();
    void OnRelease();
    void OnGameStart();
    void SetBusView(BusView view);
    void Hide();
    void Show() {}
    void SetLevel(int lv);
    void SetProgresss(float p, bool smooth) {}
    void SetScore(int score) {}
    void StartEngine();
    void SetGearD(bool force);
    void SetGearR();

    void OnClickGear();
    void OnClickChangeView();
    void OnOpenBigMap();
    void OnClickSetting();
    void OnClickSkin();
    void OnClickBack();
    void OnClickSkip();
    void OnClickReset();

    void OnHeartChanged(int oldValue, int current) {}
    void OnGameFinished() {}
    void PlayResetNotify() {}
    void ShowScoreTip() {}
    void ShowSkinButton() {}
    void HideSkinButton(bool anim) {}

    // The engine may be started and presses count (the sequence reached step 5).
    bool EngineStarted() const { return m_startEngine; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    bl::Task EngineStartSequence();
    void StopEngineStart();
    void SetWheelHold(bool held);

    float m_startGuideTime = 0; // game time of the latest press, seconds
    bool m_startEngine = false;
    bl::TaskHandle m_StartEngineCo;
    bl::Tween m_startEngineFade;
    int m_shownSpeed = -1; // what SpeedText shows, so it is rewritten only on change
    int m_level = 1;       // what LevelText shows, written again in a new language
    bl::Connection m_languageChanged;
    // The skip video and the reset's interstitial asked for and not yet answered:
    // one request of each at a time, whatever the player taps meanwhile.
    bool m_skipVideoRequested = false;
    bool m_resetInterstitialRequested = false;
};
