#pragma once
// The game controller: lives for the whole run in "Main" and drives every attempt
// at a level (state, hearts, holding flags, the level load, and the success and
// failure sequences). Everything else reads it through Instance().
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/PointerEvents.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameTypes.h"
#include "game/core/LevelData.h"

namespace bl {
class AudioSource;
class Camera;
class Light;
class MiniMap;
class ParticleSystem;
class Scene;
class VirtualCamera;
} // namespace bl
class Bus;
class Env;
class Level;
class SmoothFollow;
class UIBanner;

class GamePlay : public bl::Behaviour {
public:
    static inline bool DEBUG_LEVEL = true;
    static inline bool DEBUG = false;
    // Seeds the shared random generator from the clock when the controller is
    // created; the app turns it off for runs that must repeat (headless, --seed).
    static inline bool SeedFromClock = true;
    // A window run sets it: a level that cannot be loaded takes the player back to
    // the hall, where an error screen says why. Headless runs and bots leave it off:
    // the app ends them with the message (ConnectLevelLoadFailed), and the loading
    // screen keeps showing it meanwhile.
    static inline bool HallOnLoadFailure = false;
    static GamePlay* Instance() { return s_instance.Get(); }
    std::string_view TypeName() const override { return "GamePlay"; }

    ::GameState GameState = ::GameState::Hall;

    bool IsStageReady() const { return m_isStageReady; }
    void SetIsStageReady(bool v) { m_isStageReady = v; }
    float Progress() const { return m_progress; }
    void SetProgress(float v) { m_progress = v; }
    // How far the level load has got, 0..1, for the loading screen's bar (1 when none runs).
    float LoadProgress() const {
        return m_worldLoad ? 0.05f + 0.85f * m_worldLoad->progress : m_loadProgress;
    }
    int Score() const { return m_score; }
    void SetScore(int score); // also shown on the HUD
    int CurrentLevel() const { return m_currentLevel; }
    void SetCurrentLevel(int v) { m_currentLevel = v; }
    bool IsGearD() const { return m_isGearD; }
    void SetIsGearD(bool v) { m_isGearD = v; }
    bool IsHolding() const { return m_isHolding; }
    void SetIsHolding(bool v) { m_isHolding = v; }
    bool IsHoldingWheel() const { return m_isHoldingWheel; }
    void SetIsHoldingWheel(bool v) { m_isHoldingWheel = v; }
    int Heart() const { return m_heart; }
    void SetHeart(int value); // max(0, value); reaching 0 ends the attempt (GameFail)
    bool IsGameState() const { return GameState == ::GameState::Gaming; }
    bool IsPlaying() const { return GameState != ::GameState::Result; }

    // Set in the scene.
    bl::Ref<bl::Camera> GameCamera;
    bl::Ref<bl::ParticleSystem> ResultParticle;
    bl::Ref<bl::GameObject> Theme;
    bl::Ref<::UIBanner> UIBanner;
    std::shared_ptr<::GameConfig> GameConfig;
    std::shared_ptr<::VehicleConfig> VehicleConfig;
    bl::Ref<bl::GameObject> VpcCanvas; // optional
    bl::Ref<Env> MainEnv;
    bl::Ref<SmoothFollow> ForwardCamera, BackwardCamera;
    bl::Ref<bl::VirtualCamera> ForwardCM, BackwardCM;
    bl::Ref<bl::MiniMap> MiniMap;
    bl::Ref<bl::AudioSource> StartEngineAudioSource;
    bl::Ref<bl::Light> MainSceneLight;

    bool IsNewRecord = false;
    int ResetCount = 0;
    std::shared_ptr<GameTable::LevelTable_LevelDatas> LevelDatas;
    GameTable::LevelData LevelData;
    bool NeedTransitionCamera = false;
    int CoinCollected = 0;
    bool IsSkipping = false;
    bool CanSetGear = true;
    bool CanTurn = true;
    bool CannotTurnLeft = false;
    bool CannotTurRight = false;
    bl::Ref<::Level> Level;
    bl::Ref<::Bus> Bus;
    bool IsPlayerDead = false;
    ::BusView BusView = ::BusView::Default;

    void ResetGame(bool isHall);
    void EnterGameState();
    void Restart();
    void NextLevel();
    void Play();
    void Play(int level);
    void Revive();
    void EnterHallState();
    void EnterResultState(bool isSucc);
    void GameSuccess();
    void GameFail();
    void SetBusView(::BusView view);
    void OnPointerDown(const bl::PointerEventData& e);
    void OnPointerUp(const bl::PointerEventData& e);
    void OnDrag(const bl::PointerEventData& e);
    void OnOpenSettingScreen() {}
    void OnCloseSettingScreen() {}
    void ShowCoinReward();
    void CloseCoinReward();
    void ShowSkinReward();
    void CloseSkinReward();
    // The loaded world scene: the first loaded scene that is not "Main" (null if none).
    bl::Scene* GetWorldScene() const;
    void OnSceneLoaded(bl::Scene* scene, bl::LoadSceneMode mode);
    void OnSceneUnLoaded(const bl::SceneInfo& scene);

    // The profile's CarSkin the bus on the road was made from (-1 before a bus): a
    // skin chosen later drives from the next level load.
    int DrivenBusSkin() const { return m_drivenBusSkin; }
    // What the loading screen shows when a level cannot be loaded ("" while fine).
    const std::string& LoadError() const { return m_loadError; }
    // Raised each time a level cannot be loaded: (level, what is wrong, naming the
    // file and the field). Static, so the app can listen before "Main" exists.
    [[nodiscard]] static bl::Connection
    ConnectLevelLoadFailed(std::function<void(int, const std::string&)> slot) {
        return s_levelLoadFailed.Connect(std::move(slot));
    }
    // Raised when an attempt ends: (succeeded, level). The autopilot and tests listen.
    [[nodiscard]] bl::Connection ConnectAttemptEnded(std::function<void(bool, int)> slot) {
        return m_attemptEnded.Connect(std::move(slot));
    }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Start() override;
    void Update() override;

private:
    bl::Task LoadRoutine();
    // keepWorld: the level's world scene is the one loaded now; it stays, and only
    // the level object and the bus are made afresh.
    bl::Task LevelLoad(bool& loaded, bool keepWorld);
    bool CanKeepWorld() const;
    bl::Task SuccessRoutine();
    bl::Task FailRoutine();
    void HideVpcCanvas();
    bool FailLoad(std::string message);
    void TrackRouteProgress();
    void PlaceBusOnRoute();

    bool m_isStageReady = false;
    float m_progress = 0;
    int m_score = 0;
    bool m_hasShowGuiding = false;
    bool m_isPressed = false;
    int m_currentLevel = 1;
    int m_themeIdx = 0;
    bool m_isGearD = true;
    bool m_isHolding = false;
    bool m_isHoldingWheel = false;
    int m_heart = 3;
    int m_depthTextureMode = 0;
    bool m_ShowSkinReward = false;
    bool m_sceneLoaded = false;
    std::shared_ptr<bl::AsyncOperation> m_worldLoad;
    float m_loadProgress = 1;
    bool m_sceneUnloaded = false;
    bool m_duplicate = false;
    int m_levelToPlay = 0;    // the level the next reset plays (0: the profile's)
    int m_holdPointerId = -1; // the pointer holding the steering control
    int m_drivenBusSkin = -1;
    float m_routeDistance = 0; // furthest point along the route reached on the road, metres
    std::uint32_t m_trackedFrames = 0; // frames played in this attempt; every 8th notes the progress
    bl::TaskHandle m_failTask;
    std::string m_loadError;
    bl::TaskHandle m_loadTask;
    bl::Connection m_onLoaded, m_onUnloaded;
    bl::Signal<bool, int> m_attemptEnded;
    static inline const std::string MainSceneName = "Main";
    static inline const std::string HallOnLoadFailureCall = "HallOnLoadFailure";
    static inline bl::Ref<GamePlay> s_instance;
    static inline bl::Signal<int, const std::string&> s_levelLoadFailed;
};
