#include "game/core/GamePlay.h"

#include <algorithm>
#include <chrono>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/i18n/Localization.h"
#include "engine/input/Input.h"
#include "engine/minimap/MiniMap.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneFormat.h"
#include "engine/spline/Spline.h"
#include "engine/traffic/TrafficController.h"
#include "engine/ui/RectTransform.h"
#include "engine/vehicle/OnScreenControls.h"
#include "game/analytics/GAWrapper.h"
#include "game/core/Game.h"
#include "game/core/Level.h"
#include "game/core/LevelManager1.h"
#include "game/core/SkinManager.h"
#include "game/core/User.h"
#include "game/driving/Bus.h"
#include "game/driving/BusCamera.h"
#include "game/driving/GameScreen.h"
#include "game/driving/GuideScreen.h"
#include "game/driving/Vibrator.h"
#include "game/screens/UIManager.h"

namespace {

GameScreen* Hud() {
    UIManager* ui = UIManager::Instance();
    return ui ? ui->GameScreen.Get() : nullptr;
}

::GuideScreen* Guide() {
    UIManager* ui = UIManager::Instance();
    return ui ? ui->GuideScreen.Get() : nullptr;
}

} // namespace

void GamePlay::Awake() {
    if (s_instance && s_instance.Get() != this) {
        // OnEnable and Start test this flag, so a second controller neither connects to the scene
        // signals nor starts a level of its own.
        m_duplicate = true;
        bl::GameObject::Destroy(gameObject());
        return;
    }
    bl::GameObject::DontDestroyOnLoad(gameObject());
    s_instance = bl::Ref<GamePlay>(this);
    m_isStageReady = false;
    GameState = ::GameState::Hall;
    if (SeedFromClock) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        // The remainder keeps the seed within 0 to 999: a clock reading of 1700000123456 ms gives
        // 456.
        bl::Random::Seed(static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000));
    }
    GGame::Game::User().Init();
    GGame::Game::LevelManager();
    GGame::Game::SkinManager().Init();
    LevelDatas = std::make_shared<GameTable::LevelTable_LevelDatas>();
    bl::LoadResult table = GameTable::LevelTable_LevelDatas::Load(GameTable::kLevelTablePath, *LevelDatas);
    // A read error is just stored here. LoadRoutine shows it if the table has no rows; with rows
    // present it clears the text and plays on.
    if (!table.Ok()) m_loadError = "The level table cannot be read:\n" + table.ToString();
    bl::OnScreenControls::SetControllerMode(bl::VehicleControllerMode::Mobile);
    // Kept so that LevelLoad can put the camera's own setting back after switching the depth
    // texture on.
    if (GameCamera) m_depthTextureMode = GameCamera->DepthTexture;
    bl::AudioSystem::SetMasterVolume(GGame::Game::User().SoundEnable.Value() ? 1.f : 0.f);
}

void GamePlay::OnEnable() {
    if (m_duplicate) return;
    // The load depends on these two connections: their handlers raise m_sceneLoaded and
    // m_sceneUnloaded, and without them its waiting loops would not see a scene come or go.
    m_onLoaded = bl::SceneManager::SceneLoaded().Connect(
        [this](bl::Scene* scene, bl::LoadSceneMode mode) { OnSceneLoaded(scene, mode); });
    m_onUnloaded =
        bl::SceneManager::SceneUnloaded().Connect([this](const bl::SceneInfo& s) { OnSceneUnLoaded(s); });
}

void GamePlay::OnDisable() {
    m_onLoaded.Disconnect();
    m_onUnloaded.Disconnect();
}

void GamePlay::OnDestroy() {
    // A duplicate being destroyed must not clear the reference to the controller that stays.
    if (s_instance.Get() == this) s_instance.Reset();
}

void GamePlay::Start() {
    if (m_duplicate) return;
    // The full-screen map fills the height of the area the minimap lives in (the
    // screen manager's root, or the safe area inside it on a notched phone), so it
    // stays centred where the small map's layout puts it.
    UIManager* ui = UIManager::Instance();
    if (ui && MiniMap) {
        bl::Transform* area = MiniMap->transform()->Parent();
        // The minimap's parent may be missing or have no RectTransform; the screen manager's root
        // stands in for it in both cases.
        auto* rect = dynamic_cast<bl::RectTransform*>(area ? area : ui->transform());
        if (!rect) rect = dynamic_cast<bl::RectTransform*>(ui->transform());
        if (rect) {
            const bl::UiRect r = rect->Rect();
            // With an area of 1920 by 1080 the map becomes a 1080 square positioned at (960,
            // -540).
            MiniMap->SetFullScreenMapSize({r.Height, r.Height});
            MiniMap->SetFullScreenMapPosition({r.Width * 0.5f, r.Height * -0.5f, 0});
        }
    }
    m_currentLevel = GGame::Game::User().LevelNum();
    m_levelToPlay = m_currentLevel;
    ResetGame(false);
    EnterGameState();
    GAWrapper::DE_Enter();
}

void GamePlay::Update() {
    if (m_isHolding)
        if (GameScreen* hud = Hud()) hud->OnHold();
    // Debug aid on a hardware keyboard: K drains one heart per frame.
    if (bl::Input::GetKey(bl::Key::K) && m_heart > 0) SetHeart(m_heart - 1);
    TrackRouteProgress();
}

void GamePlay::SetScore(int score) {
    m_score = score;
    if (UIManager* ui = UIManager::Instance()) ui->SetScore(score);
}

// Negative values are stored as 0. Reaching 0 again after the attempt has ended is harmless, since
// GameFail returns at once in the Result state.
void GamePlay::SetHeart(int value) {
    m_heart = std::max(0, value);
    if (m_heart <= 0) GameFail();
}

void GamePlay::ResetGame(bool) {
    SetScore(0);
    m_isStageReady = false;
    m_isGearD = true;
    m_isHolding = false;
    m_isHoldingWheel = false;
    m_holdPointerId = -1;
    bl::Time::SetTimeScale(1);
    // The profile's level, unless the player chose another from the level list or
    // is repeating the one just played; a locked level is never played.
    const int newest = GGame::Game::User().LevelNum();
    m_currentLevel = std::clamp(m_levelToPlay > 0 ? m_levelToPlay : newest, 1, std::max(1, newest));
    m_levelToPlay = m_currentLevel;
    SetHeart(3);
    IsSkipping = false;
    CoinCollected = 0;
    CanSetGear = true;
    CanTurn = true;
    CannotTurnLeft = false;
    CannotTurRight = false;
    IsPlayerDead = false;
    if (StartEngineAudioSource) StartEngineAudioSource->Stop();
    m_progress = 0;
    m_routeDistance = 0;
    m_trackedFrames = 0;
    if (ResultParticle) {
        ResultParticle->Clear();
        ResultParticle->Stop(true);
    }
    HideVpcCanvas();
    // A reset while a level is still loading replaces that load.
    CancelInvoke(HallOnLoadFailureCall);
    StopTask(m_loadTask);
    m_loadTask = StartTask(LoadRoutine());
}

void GamePlay::EnterGameState() {
    GameState = ::GameState::Gaming;
    if (UIManager* ui = UIManager::Instance()) {
        ui->ShowGameUI();
        ui->ResetGameScreen(m_currentLevel, m_progress, m_score);
    }
    bl::Time::SetTimeScale(1);
    User& user = GGame::Game::User();
    user.CurrentPlayCount = bl::SaturatingAdd(user.CurrentPlayCount, 1);
    if (ResultParticle) {
        ResultParticle->Clear();
        ResultParticle->Stop(true);
    }
    GAWrapper::OnProgressionStart(m_currentLevel);
    GAWrapper::PE_StartGameTimes(m_currentLevel);
    if (m_currentLevel == user.LevelNum() && m_currentLevel != user.LevelPlayNew.Value()) {
        user.LevelPlayNew.SetValue(m_currentLevel);
        GAWrapper::PE_StartGamePeople(m_currentLevel);
    }
}

void GamePlay::Restart() {
    ResetGame(false);
    EnterGameState();
}

// Does the same as Restart. What differs is m_levelToPlay: SuccessRoutine has moved it one level
// on after a win, while after a failure it still names the level just played.
void GamePlay::NextLevel() {
    ResetGame(false);
    EnterGameState();
}

void GamePlay::Play() {
    ResetGame(false);
    EnterGameState();
}

// The level is a request: ResetGame clamps it to the unlocked range, and 0 or less selects the
// newest level.
void GamePlay::Play(int level) {
    m_currentLevel = level;
    m_levelToPlay = level;
    ResetGame(false);
    EnterGameState();
}

void GamePlay::EnterHallState() {
    if (UIManager* ui = UIManager::Instance()) {
        ui->ShowHallUI();
        ui->ResetGameScreen(m_currentLevel, m_progress, m_score);
    }
    GameState = ::GameState::Hall;
    bl::Time::SetTimeScale(1);
}

// Keeps the stored view, the HUD and the bus camera in step; the last two are skipped while
// absent. LevelLoad calls it once the new bus exists, so that its camera gets the view too.
void GamePlay::SetBusView(::BusView view) {
    BusView = view;
    if (GameScreen* hud = Hud()) hud->SetBusView(view);
    if (Bus && Bus->BusCamera) Bus->BusCamera->SetBusView(view);
}

// Starts a hold. Presses are dropped during the load and outside Gaming; otherwise the HUD decides
// whether the press lands on something that can be held, and m_holdPointerId remembers which
// pointer owns it.
void GamePlay::OnPointerDown(const bl::PointerEventData& e) {
    if (!m_isStageReady || GameState != ::GameState::Gaming) return;
    // A second finger (on the pad beside the wheel) must not take the wheel away
    // from the finger that holds it.
    if (m_isHolding && e.PointerId != m_holdPointerId) {
        // Keys and pads hold through a pointer derived from them; a real finger or the
        // mouse takes over at its first press (the keys lift theirs a frame later, and
        // that up is then ignored as another pointer's).
        if (!bl::Input::IsDerivedPointer(m_holdPointerId) || bl::Input::IsDerivedPointer(e.PointerId)) return;
        // The old hold is closed completely, HUD included, before the new press is handled, so the
        // HUD gets a release between the two presses.
        m_isHolding = false;
        m_isHoldingWheel = false;
        m_holdPointerId = -1;
        if (GameScreen* hud = Hud()) hud->OnRelease();
    }
    GameScreen* hud = Hud();
    if (!hud) return;
    // Set ahead of both OnPress calls, so the HUD already has the pointer they are about.
    hud->ActivePointerId = e.PointerId;
    bool isOnWheel = false;
    m_isHolding = hud->OnPress(isOnWheel);
    m_isHoldingWheel = isOnWheel;
    // A press that holds nothing leaves the id at -1, so it cannot block the next pointer.
    m_holdPointerId = m_isHolding ? e.PointerId : -1;
    hud->OnPress();
}

void GamePlay::OnPointerUp(const bl::PointerEventData& e) {
    // While something is held, the owner alone can let go. With pointer 1 holding, an up from
    // pointer 2 is ignored; with nothing held, an up from either reaches OnRelease.
    if ((m_isHolding || m_isHoldingWheel) && e.PointerId != m_holdPointerId) return;
    // Tested before the flags are cleared, so letting go of a control vibrates and a plain tap
    // does not.
    if (m_isHolding || m_isHoldingWheel) Vibrator::VibratorMedium();
    m_isHolding = false;
    m_isHoldingWheel = false;
    m_isPressed = false;
    m_holdPointerId = -1;
    if (GameScreen* hud = Hud()) hud->OnRelease();
}

void GamePlay::OnDrag(const bl::PointerEventData&) {}

bl::Scene* GamePlay::GetWorldScene() const {
    for (int i = 0; i < bl::SceneManager::SceneCount(); ++i) {
        bl::Scene* s = bl::SceneManager::GetSceneAt(i);
        if (s && s->Name() != MainSceneName) return s;
    }
    return nullptr;
}

void GamePlay::OnSceneLoaded(bl::Scene* scene, bl::LoadSceneMode mode) {
    if (!scene) return;
    bl::Log::Debugf("OnSceneLoaded: {0}, {1}", scene->Name(), bl::LoadSceneModeName(mode));
    if (scene->Name() != MainSceneName) {
        // Raised for a scene of any name but Main, reward scenes included, which is why LevelLoad
        // clears it just before its own request.
        m_sceneLoaded = true;
        bl::SceneManager::SetActiveScene(scene);
    }
}

void GamePlay::OnSceneUnLoaded(const bl::SceneInfo& scene) {
    bl::Log::Debug("OnSceneUnLoaded: " + scene.name);
    if (scene.name != MainSceneName) m_sceneUnloaded = true;
}

// Turns off the demonstration controls on the vehicle canvas. It runs at each reset, and names
// that are not found are skipped.
void GamePlay::HideVpcCanvas() {
    if (!VpcCanvas) return; // the desktop build has no demonstration canvas
    bl::Transform* canvas = VpcCanvas->transform();
    // For these containers the children are switched off and the container itself stays active;
    // the objects in the second list are switched off whole.
    for (const char* container : {"TEST BUTTONS", "Dashboard", "Controller Buttons"})
        if (bl::Transform* c = canvas->Find(container))
            for (bl::Transform* child : c->Children())
                child->gameObject()->SetActive(false);
    for (const char* name : {"EventSystem", "Mobile Drag", "Info Label"})
        if (bl::Transform* c = canvas->Find(name)) c->gameObject()->SetActive(false);
    if (auto* controls = VpcCanvas->GetComponentInChildren<bl::OnScreenControls>(true))
        controls->SetEnabled(false);
}

bool GamePlay::FailLoad(std::string message) {
    m_loadError = std::move(message);
    bl::Log::Error("level " + std::to_string(m_currentLevel) + " cannot be loaded: " + m_loadError);
    const std::string shown =
        bl::Localization::Format("Level {0} cannot be loaded.", m_currentLevel) + "\n" + m_loadError;
    UIManager* ui = UIManager::Instance();
    if (ui && HallOnLoadFailure) {
        // Nothing to play: back to the hall, which the player can leave again. Once
        // the call that started the load has returned: a fault found at once would
        // otherwise be followed by that call entering the attempt.
        Invoke(
            HallOnLoadFailureCall,
            [this, shown] {
                UIManager* u = UIManager::Instance();
                if (!u) return;
                if (u->LoadingScreen) u->LoadingScreen->SetActive(false);
                EnterHallState();
                u->ShowLoadErrorScreen(shown);
            },
            0);
    } else if (ui) {
        if (ui->LoadingScreen) ui->LoadingScreen->SetActive(true);
        ui->ShowLoadingMessage(shown);
    }
    s_levelLoadFailed.Emit(m_currentLevel, m_loadError);
    return false;
}

bool GamePlay::CanKeepWorld() const {
    if (!m_loadError.empty() || !LevelDatas || LevelDatas->LevelDatas.empty()) return false;
    const bl::Scene* world = GetWorldScene();
    return world && world->Name() == LevelDatas->RowOf(m_currentLevel).World;
}

bl::Task GamePlay::LoadRoutine() {
    // A level in the world that is loaded already (a restart, the next level of the
    // same world) keeps it: no unload and load, so no loading screen either, only a
    // new level object and bus. The worlds hold nothing the player changes (their
    // moving parts are kinematic traffic), so a kept world plays like a fresh one.
    const bool keepWorld = CanKeepWorld();
    UIManager* ui = UIManager::Instance();
    if (ui && ui->LoadingScreen && !keepWorld) ui->LoadingScreen->SetActive(true);
    if (ui) ui->ShowLoadingMessage("");
    m_loadProgress = keepWorld ? 0.9f : 0;
    if (MainSceneLight) MainSceneLight->gameObject()->SetActive(false);
    if (!m_loadError.empty() && (!LevelDatas || LevelDatas->LevelDatas.empty())) {
        FailLoad(m_loadError);
        co_return;
    }
    m_loadError.clear();
    bl::Scene* world = keepWorld ? nullptr : GetWorldScene();
    if (world) {
        m_sceneUnloaded = false;
        bl::SceneManager::UnloadSceneAsync(world);
        while (!m_sceneUnloaded)
            co_await bl::NextFrame();
    }
    if (!keepWorld) m_loadProgress = 0.05f;
    bool loaded = false;
    co_await LevelLoad(loaded, keepWorld);
    if (!loaded) co_return; // the loading screen says why
    co_await bl::NextFrame();
    if (GameScreen* hud = Hud()) hud->OnGameStart();
    if (::GuideScreen* guide = Guide()) guide->OnStartGame();
    ui = UIManager::Instance();
    if (ui && ui->LoadingScreen) ui->LoadingScreen->SetActive(false);
    co_await bl::Seconds(0.3f);
    m_isStageReady = true;
}

bl::Task GamePlay::LevelLoad(bool& loaded, bool keepWorld) {
    loaded = false;
    if (Level) bl::GameObject::Destroy(Level->gameObject());
    if (Bus) bl::GameObject::Destroy(Bus->gameObject());
    Level = nullptr;
    Bus = nullptr;
    LevelData = LevelDatas->RowOf(m_currentLevel);
    const int row = LevelDatas->IndexOf(m_currentLevel);
    const std::string where = std::string(GameTable::kLevelTablePath) + " row " + std::to_string(row);
    if (!bl::SceneManager::Exists(LevelData.World)) {
        FailLoad(where + ": World: world scene '" + LevelData.World + "' does not exist");
        co_return;
    }
    const std::string templatePath = GameTable::LevelTemplatePath(LevelData.Num);
    auto levelTemplate = bl::Resources::Load<bl::Template>(templatePath);
    if (!levelTemplate) {
        const std::string why = bl::Resources::WhyMissing("Template", templatePath);
        FailLoad(where + ": Num: level template '" + templatePath + "' cannot be loaded" +
                 (why.empty() ? "" : ":\n" + why));
        co_return;
    }
    auto busTemplate = VehicleConfig ? VehicleConfig->GetCurrentBusTemplate() : nullptr;
    m_drivenBusSkin =
        busTemplate ? std::clamp(GGame::Game::User().CarSkin.Value(), 0, VehicleConfig->BusCount() - 1) : -1;
    if (!busTemplate) {
        FailLoad("no bus template (GamePlay.VehicleConfig)");
        co_return;
    }

    if (keepWorld) {
        // What the world's load would have done: the level and the bus belong to it.
        bl::SceneManager::SetActiveScene(GetWorldScene());
    } else {
        m_sceneLoaded = false;
        bool failed = false;
        std::string failure;
        bl::Connection onFail = bl::SceneManager::LoadFailed().Connect(
            [&failed, &failure, name = LevelData.World](const std::string& scene, const bl::LoadResult& r) {
                if (scene != name) return;
                failed = true;
                failure = r.ToString();
            });
        // Built over a few frames, so the loading screen's bar moves.
        m_worldLoad = bl::SceneManager::LoadSceneAsync(LevelData.World, bl::LoadSceneMode::Additive);
        while (!m_sceneLoaded && !failed)
            co_await bl::NextFrame();
        m_worldLoad = nullptr;
        m_loadProgress = 0.9f;
        onFail.Disconnect();
        if (failed) {
            FailLoad(where + ": World: world scene '" + LevelData.World + "' cannot be loaded:\n" + failure);
            co_return;
        }
    }

    // The world scene is active now, so the level and the bus belong to it and go
    // when it is unloaded.
    bl::LoadResult result;
    bl::GameObject* levelObject = bl::SceneFormat::Instantiate(*levelTemplate, nullptr, &result);
    const std::string missing = ::Level::MissingPart(levelObject);
    ::Level* level = levelObject ? levelObject->GetComponent<::Level>() : nullptr;
    if (!levelObject || !missing.empty()) {
        if (levelObject) bl::GameObject::Destroy(levelObject);
        FailLoad(where + ": level template '" + templatePath + "' " +
                 (levelObject ? "has no " + missing : "cannot be built:\n" + result.ToString()));
        co_return;
    }
    Level = level;

    bl::GameObject* busObject = bl::SceneFormat::Instantiate(*busTemplate, nullptr, &result);
    ::Bus* bus = busObject ? busObject->GetComponent<::Bus>() : nullptr;
    if (!bus) {
        if (busObject) bl::GameObject::Destroy(busObject);
        FailLoad("bus template '" + busTemplate->path + "' has no Bus component\n" + result.ToString());
        co_return;
    }
    Bus = bus;
    bl::Transform* start = level->GetBusSpawnPos();
    busObject->transform()->SetPositionAndRotation(start->Position(), start->Rotation());
    if (bus->BusCamera) bus->BusCamera->Setup();
    if (auto* traffic = bl::GameObject::FindObjectOfType<bl::TrafficController>())
        traffic->SetCenterPoint(busObject->transform());
    SetBusView(::BusView::Default);
    if (GameCamera) {
        // Toggled on and back, as the original camera setup expects its depth
        // buffer to be (re)allocated for the new level.
        GameCamera->DepthTexture = true;
        GameCamera->DepthTexture = m_depthTextureMode;
    }
    m_loadProgress = 1;
    loaded = true;
}

void GamePlay::Revive() {
    SetHeart(3);
    // A revive puts the player back into the attempt: the failure screen goes, the
    // bus stands upright and at rest on the route where it last was, play goes on.
    if (GameState != ::GameState::Result || !Bus || !Level) return;
    PlaceBusOnRoute();
    GameState = ::GameState::Gaming;
    IsPlayerDead = false;
    Bus->IsFallDead = false;
    m_failTask.Stop();
    if (UIManager* ui = UIManager::Instance()) {
        ui->ShowGameUI();
        ui->ResetGameScreen(m_currentLevel, m_progress, m_score);
    }
    // Showing the HUD again lets go of its wheel; a finger that has stayed on the
    // wheel through the failure screen and the video still holds it (every finger
    // that lifted meanwhile has been released already), so it takes the wheel again.
    if (m_isHolding)
        if (GameScreen* hud = Hud()) {
            hud->ActivePointerId = m_holdPointerId;
            hud->OnPress();
        }
    if (Bus->BusCamera) Bus->BusCamera->Setup();
}

void GamePlay::TrackRouteProgress() {
    if (GameState != ::GameState::Gaming || !m_isStageReady || !Bus || !Level || !Level->Spline) return;
    // A nearest-point search along the whole route is not free; a few times a second
    // is plenty to know which route point a revive goes back to. The frames count from
    // the attempt's start, so an attempt goes the same whenever it began.
    if (m_trackedFrames++ % 8 != 0) return;
    if (Bus->IsFallDead) return;
    const bl::Vec3 p = Bus->transform()->Position();
    const float d = Level->Spline->NearestDistance(p);
    const bl::Vec3 onRoute = Level->Spline->EvaluatePositionAtDistance(d);
    // Only while the bus is on (or right beside) the road: a bus going over an edge
    // does not count as having passed the route points below it.
    const bl::Vec3 off = p - onRoute;
    if (off.x * off.x + off.z * off.z < 36.f && std::abs(off.y) < 4.f)
        m_routeDistance = std::max(m_routeDistance, d);
}

// Starts from the level's start pose, or the bus's present one if there is none, and replaces it
// with a route point when one qualifies. Revive has already checked that Bus and Level exist.
void GamePlay::PlaceBusOnRoute() {
    bl::Spline* route = Level->Spline.Get();
    bl::Vec3 pos = Level->StartPos ? Level->StartPos->Position() : Bus->transform()->Position();
    bl::Quat rot = Level->StartPos ? Level->StartPos->Rotation() : Bus->transform()->Rotation();
    if (route && route->PointCount() >= 2) {
        // The last route point at or behind the furthest progress.
        float best = -1;
        // With points at 0, 40 and 90 metres and progress of 75, best becomes 40. The 0.01 margin
        // lets a point that was just reached count despite rounding. If none qualifies, best stays
        // -1 and the start pose is kept.
        for (int i = 0; i < route->PointCount(); ++i) {
            const float di = route->NearestDistance(route->GetPointPosition(i));
            if (di <= m_routeDistance + 0.01f && di > best) best = di;
        }
        if (best >= 0) {
            // Height of the bus above the route, measured at the start: a start at 1.5 over a
            // route at 0.2 gives 1.3. The max below keeps at least 0.5 if the start lies lower.
            const float lift = Level->StartPos
                                   ? Level->StartPos->Position().y - route->EvaluatePositionAtDistance(0).y
                                   : 1.2f;
            pos = route->EvaluatePositionAtDistance(best) + bl::Vec3(0, std::max(lift, 0.5f), 0);
            bl::Vec3 t = route->EvaluateTangentAtDistance(best);
            // Dropping the slope keeps the bus level. A tangent that pointed straight up or down
            // would then have almost no length and could not be normalized, so the earlier
            // rotation stays.
            t.y = 0;
            if (glm::length(t) > 1e-4f) rot = glm::quatLookAtLH(glm::normalize(t), bl::Vec3(0, 1, 0));
        }
    }
    Bus->transform()->SetPositionAndRotation(pos, rot);
    // Moving the transform does not by itself bring the body to rest; without this the bus could
    // carry its crash motion into the revived attempt.
    if (auto* body = Bus->GetComponent<bl::Rigidbody>()) {
        body->SetVelocity({0, 0, 0});
        body->SetAngularVelocity({0, 0, 0});
    }
}

// Shared by both outcomes; the argument is not used. The state changes first, so any later call
// that ends the attempt returns early.
void GamePlay::EnterResultState(bool) {
    if (GameState == ::GameState::Result) return;
    IsNewRecord = false;
    GameState = ::GameState::Result;
    User& user = GGame::Game::User();
    // The comparison is strict: equalling a best score of 120 is not a new record.
    if (m_score > user.BestScore.Value()) {
        user.BestScore.SetValue(m_score);
        IsNewRecord = true;
    }
    if (::GuideScreen* guide = Guide()) guide->OnGameFinish();
    if (UIManager* ui = UIManager::Instance()) ui->ShowResultUI();
}

void GamePlay::GameSuccess() {
    if (GameState == ::GameState::Result) return;
    Vibrator::VibratorMedium();
    GAWrapper::PE_CompleteGamePeople(m_currentLevel);
    EnterResultState(true);
    // Sent before SuccessRoutine starts, so listeners run while the profile still holds the level
    // number from before the win.
    m_attemptEnded.Emit(true, m_currentLevel);
    StartTask(SuccessRoutine());
}

// Reached from SetHeart when the hearts run out. The guard lets repeated calls through just once
// per attempt, so vibration, analytics and the signal are not doubled.
void GamePlay::GameFail() {
    if (GameState == ::GameState::Result) return;
    bl::Device::Vibrate(400); // the plain device vibration: not behind the vibration switch
    GAWrapper::PE_FailGameTimes(m_currentLevel);
    User& user = GGame::Game::User();
    // As with LevelPlayNew at the start, the first failure on the newest level is reported once
    // and later ones are not.
    if (m_currentLevel == user.LevelNum() && m_currentLevel != user.LevelFailNew.Value()) {
        user.LevelFailNew.SetValue(m_currentLevel);
        GAWrapper::PE_FailGamePeople(m_currentLevel);
    }
    EnterResultState(false);
    m_attemptEnded.Emit(false, m_currentLevel);
    // The handle is kept so that Revive can stop the sequence.
    m_failTask = StartTask(FailRoutine());
}
