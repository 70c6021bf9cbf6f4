/*
 * Tests presses against the steering control, passes holds and releases on to the wheel and the
 * tutorial overlay, and turns button taps into calls on the GamePlay singleton. A level begins
 * with OnGameStart, which clears m_startEngine so that the press test refuses everything;
 * StartEngine then runs a timed coroutine that sets it again part-way through. The gear state and
 * the bus are held by GamePlay, which is looked up when needed and may be null, as may the scene
 * references. Ad callbacks can run long after the tap, so they hold a Ref to the HUD and test it
 * first.
 */
#include "game/driving/GameScreen.h"

#include <charconv>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/i18n/Localization.h"
#include "engine/minimap/MiniMap.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenSpace.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiAction.h"
#include "engine/vehicle/VehicleController.h"
#include "game/ads/Ads.h"
#include "game/analytics/GAWrapper.h"
#include "game/core/GamePlay.h"
#include "game/driving/AudioManager.h"
#include "game/driving/BigMap.h"
#include "game/driving/Bus.h"
#include "game/driving/BusCamera.h"
#include "game/driving/GuideScreen.h"
#include "game/driving/UISteeringWheel.h"
#include "game/screens/UIManager.h"

namespace {
float Now() {
    return static_cast<float>(bl::Time::TimeSinceStart());
}

void PlayButtonSound() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayButtonSound();
}

template <class C> void SetObjectActive(const bl::Ref<C>& c, bool active) {
    if (c) c->gameObject()->SetActive(active);
}
} // namespace

void GameScreen::Awake() {
    SetLevel(1);
    // The HUD stays up under the settings screen, where the language is changed.
    m_languageChanged = bl::Localization::OnChanged([this] { SetLevel(m_level); });
    if (DamageFx) DamageFx->Play("Crash", 0, 1);
}

void GameScreen::OnEnable() {
    if (GamePlay::Instance() && DamageFx) DamageFx->Play("Crash", 0, 1);
}

// Compares the distance from the local origin of SteeringWheelRectTransform with the two radii.
// With the defaults, 30 gives true but off the ring, 45 still counts as the centre, 100 is on the
// ring, 165 is the last distance accepted and 170 is refused.
bool GameScreen::OnPress(bool& isOnWheel) {
    // Set before the first return, so a refused press leaves the caller a defined value.
    isOnWheel = false;
    if (!m_startEngine) return false;
    if (Guide && !Guide->CanMove) return false;
    if (!SteeringWheelRectTransform) return false;
    bl::Vec2 screen;
    if (!bl::PointerUiPosition(ActivePointerId, screen)) return false;
    bl::Vec2 local;
    if (!bl::RectTransform::ScreenPointToLocalPointInRectangle(*SteeringWheelRectTransform, screen, local))
        return false;
    const float d = glm::length(local);
    if (d > SteeringWheelRadius) return false;
    isOnWheel = d > SpeakerRadius;
    return true;
}

void GameScreen::SetWheelHold(bool held) {
    if (!SteeringWheel) return;
    SteeringWheel->SetBool("hold_speaker", held);
    SteeringWheel->SetBool("hold_wheel", held);
}

// GamePlay must already report the hold when this is called, otherwise the wheel goes to its
// released pose. The time is stamped either way and restarts the delay that OnHold measures.
void GameScreen::OnPress() {
    m_startGuideTime = Now();
    GamePlay* gp = GamePlay::Instance();
    if (gp && gp->IsHolding()) {
        SetWheelHold(true);
        if (UISteeringWheel) {
            // The id goes in before OnPress, so the wheel begins the press with the right pointer.
            UISteeringWheel->PointerId = ActivePointerId;
            UISteeringWheel->OnPress();
        }
        if (StartScreen) StartScreen->SetActive(false);
        if (Guide) Guide->ShowGear();
    } else {
        SetWheelHold(false);
    }
}

void GameScreen::OnHold() {
    GamePlay* gp = GamePlay::Instance();
    if (!gp || !gp->IsHolding()) return;
    if (UISteeringWheel) UISteeringWheel->OnHold();
    const float hideAfter = gp->GameConfig ? gp->GameConfig->TimeToHideHoldGuide : 1.0f;
    const bool heldLongEnough = Now() - m_startGuideTime > hideAfter;
    if (!Guide) return;
    if (heldLongEnough) Guide->HideWheelGuide(GuideType::Start);
    if (UISteeringWheel && std::abs(UISteeringWheel->input) > 0.01f && heldLongEnough)
        Guide->HideWheelGuide(GuideType::Turn);
}

void GameScreen::OnRelease() {
    SetWheelHold(false);
    if (UISteeringWheel) UISteeringWheel->OnRelease();
    if (Guide) Guide->OnRelease();
}

// Both the task and the fade have to go: killing the fade alone would end the loop that waits on
// it, and the sequence would carry on to show the reset button.
void GameScreen::StopEngineStart() {
    StopTask(m_StartEngineCo);
    // The fade belongs to the sequence: a restarted sequence must not have its
    // engine sound faded out by the one it replaced.
    m_startEngineFade.Kill();
}

// Puts the HUD back to its state before the engine runs. The running sequence is stopped first,
// since it could otherwise set m_startEngine and show the buttons again after they are reset here.
void GameScreen::OnGameStart() {
    StopEngineStart();
    if (Guide) {
        Guide->HideWheelGuide(GuideType::Start);
        Guide->HideWheelGuide(GuideType::Turn);
    }
    m_startEngine = false;
    SetGearD(true);
    if (StartScreen) StartScreen->SetActive(true);
    if (SteeringWheel) {
        SetWheelHold(false);
        SteeringWheel->Play("Release", 0, 1);
        SteeringWheel->Play("Release", 1, 1);
    }
    if (UISteeringWheel) UISteeringWheel->input = 0;
    if (DamageFx) DamageFx->Play("Crash", 0, 1);
    // The skip button is looked up by its registered action, so the HUD does not
    // depend on the screens that own it; no button on the object, no call.
    if (const bl::UiActions::Fn* hideSkip = bl::UiActions::Find("SkipButton.Hide"))
        (*hideSkip)(*gameObject(), 0);
    GamePlay* gp = GamePlay::Instance();
    // Without a bus the target becomes null, so the map does not keep following the one from
    // before.
    if (gp && gp->MiniMap) gp->MiniMap->Target = gp->Bus ? gp->Bus->transform() : nullptr;
    // Hidden only after its animator has been reset above; EngineStartSequence activates the
    // object again.
    SetObjectActive(SteeringWheel, false);
    if (Guide) Guide->HideGear();
    if (BtnBusView) BtnBusView->SetActive(false);
    SetObjectActive(BtnResset, false);
}

// A view with no sprite in the list leaves the current icon in place.
void GameScreen::SetBusView(BusView view) {
    const auto i = static_cast<size_t>(view);
    if (ViewIcon && i < ViewIconSprites.size()) ViewIcon->Sprite = ViewIconSprites[i];
}

void GameScreen::Hide() {
    gameObject()->SetActive(false);
}

void GameScreen::SetLevel(int lv) {
    m_level = lv;
    if (LevelText) LevelText->SetText(bl::Localization::Format("LEVEL {0}", lv));
}

void GameScreen::StartEngine() {
    StopEngineStart();
    m_StartEngineCo = StartTask(EngineStartSequence());
}

// Counted from the call, the wheel appears at 0 s, the engine sound starts at 0.3 s, steering
// unlocks at 0.3 + 0.6 + 0.3 + 0.49 = 1.69 s, the sound fades from 2.19 s to about 3.09 s, the
// reset button then appears, and the turn hint follows 3 s later. StopEngineStart can end it at
// any of the waits.
bl::Task GameScreen::EngineStartSequence() {
    if (Guide) {
        Guide->HideWheelGuide(GuideType::Start);
        Guide->HideWheelGuide(GuideType::Turn);
    }
    GamePlay* gp = GamePlay::Instance();
    bl::Ref<::Bus> bus = gp ? gp->Bus : nullptr;
    if (SteeringWheel) {
        SteeringWheel->gameObject()->SetActive(true);
        SteeringWheel->Play("Appear", 2, 0);
    }
    co_await bl::Seconds(0.3f);

    // Read afresh: the controller may have swapped the bus during the wait.
    gp = GamePlay::Instance();
    if (gp && gp->Bus) gp->Bus->SetStartEngineBrake();
    bl::Ref<bl::AudioSource> engineAudio = gp ? gp->StartEngineAudioSource : nullptr;
    if (engineAudio) {
        engineAudio->SetVolume(1);
        engineAudio->Play();
    }
    co_await bl::Seconds(0.6f);
    co_await bl::Seconds(0.3f);
    co_await bl::Seconds(0.49f);

    // From here on OnPress(bool&) can accept a press.
    m_startEngine = true;
    if (bus) bus->SetStartEngine();
    if (BtnBusView) BtnBusView->SetActive(true);
    co_await bl::Seconds(0.5f);

    if (engineAudio) {
        // Kept in the member so StopEngineStart can kill it. Both lambdas test the source on each
        // call because it may be destroyed while the fade runs.
        m_startEngineFade =
            bl::Tweens::To([engineAudio] { return engineAudio ? engineAudio->Volume() : 0.0f; },
                           [engineAudio](float v) {
                               if (engineAudio) engineAudio->SetVolume(v);
                           },
                           0.0f, 0.9f)
                .SetEase(bl::Ease::Linear)
                .SetTarget(engineAudio.Get());
        bl::Tween fade = m_startEngineFade;
        // A polled loop, not Until with a capturing lambda: g++ 12 destroys a lambda
        // temporary inside a co_await expression twice.
        while (fade.IsActive())
            co_await bl::NextFrame();
        if (engineAudio) engineAudio->Stop();
    } else {
        // Lasts as long as the fade, so the reset button appears at the same moment with or
        // without a sound.
        co_await bl::Seconds(0.9f);
    }
    SetObjectActive(BtnResset, true);
    co_await bl::Seconds(3.0f);

    if (Guide) Guide->ShowTurnGuide();
}

// Moves the GamePlay flag, the lever animation, the bus and the camera together, so they agree on
// the gear. While CanSetGear is false nothing changes, even with force, which only selects how the
// lever animation is played.
void GameScreen::SetGearD(bool force) {
    GamePlay* gp = GamePlay::Instance();
    if (gp && !gp->CanSetGear) return;
    if (Guide) Guide->HideGearGuide();
    if (gp) gp->SetIsGearD(true);
    if (Gear) {
        Gear->SetBool("D", true);
        if (force)
            Gear->Play("Gear_D", 0, 1);
        else
            Gear->Play("Gear_D");
    }
    if (gp && gp->Bus) {
        gp->Bus->SetGearD();
        if (gp->Bus->BusCamera) gp->Bus->BusCamera->SetForwardCamera(true);
    }
}

void GameScreen::SetGearR() {
    GamePlay* gp = GamePlay::Instance();
    if (gp && !gp->CanSetGear) return;
    if (Guide) Guide->HideGearGuide();
    if (gp) gp->SetIsGearD(false);
    if (Gear) {
        Gear->SetBool("D", false);
        Gear->Play("Gear_R");
    }
    if (gp && gp->Bus) {
        gp->Bus->SetGearR();
        if (gp->Bus->BusCamera) gp->Bus->BusCamera->SetBackwardCamera();
    }
}

// GamePlay's flag decides; the lever's own "D" parameter stands in only when there is no GamePlay.
// With neither, the gear counts as reverse and the tap selects drive.
void GameScreen::OnClickGear() {
    GamePlay* gp = GamePlay::Instance();
    const bool isGearD = gp ? gp->IsGearD() : (Gear && Gear->GetBool("D"));
    if (isGearD)
        SetGearR();
    else
        SetGearD(false);
}

void GameScreen::Update() {
    int speed = 0;
    if (GamePlay* gp = GamePlay::Instance(); gp && gp->Bus && gp->Bus->Vehicle)
        // How fast, not which way: the gear control already says reverse, and a
        // "-12" on a speedometer reads as a fault.
        speed = static_cast<int>(std::abs(gp->Bus->Vehicle->SpeedKmh())); // toward zero
    // m_shownSpeed starts at -1, which no absolute speed equals, so even a first reading of 0 is
    // written. It is not updated while SpeedText is null, so a label that arrives later still gets
    // its text.
    if (speed == m_shownSpeed || !SpeedText) return;
    m_shownSpeed = speed;
    char buf[16];
    // An int needs at most 11 characters, so the buffer cannot run out. to_chars writes no
    // terminator, hence the explicit length.
    const auto end = std::to_chars(buf, buf + sizeof buf, speed).ptr;
    SpeedText->SetText(std::string_view(buf, static_cast<size_t>(end - buf)));
}

// Toggles between Default and Cab; in any other view the tap does nothing.
void GameScreen::OnClickChangeView() {
    GamePlay* gp = GamePlay::Instance();
    if (!gp) return;
    if (gp->BusView == BusView::Default)
        gp->SetBusView(BusView::Cab);
    else if (gp->BusView == BusView::Cab)
        gp->SetBusView(BusView::Default);
}

void GameScreen::OnOpenBigMap() {
    if (BigMap) BigMap->OnOpen();
}

void GameScreen::OnClickSetting() {
    PlayButtonSound();
    if (UIManager* ui = UIManager::Instance()) ui->ShowSettingScreen();
}

void GameScreen::OnClickSkin() {
    GAWrapper::DE_Shop();
}

void GameScreen::OnClickBack() {
    if (GamePlay* gp = GamePlay::Instance()) gp->EnterHallState();
}

void GameScreen::OnClickSkip() {
    if (m_skipVideoRequested) return; // the video asked for by an earlier tap is still on its way
    PlayButtonSound();
    Ads* ads = Ads::Instance();
    if (!ads) return;
    // Raised only once Ads is known to exist, since only the callback lowers it again. It precedes
    // the request, so a callback run inside the call still leaves it cleared.
    m_skipVideoRequested = true;
    ads->ShowRewardedVideo(
        [self = bl::Ref<GameScreen>(this)](bool isReqSucc, bool isRewarded, Advertiser) {
            if (self) self->m_skipVideoRequested = false;
            GamePlay* gp = GamePlay::Instance();
            if (!gp) return;
            if (Ads* a = Ads::Instance()) a->LastRewardVideoLevel = gp->CurrentLevel();
            // The level restarts only if the video was both delivered and rewarded. This goes
            // through GamePlay, so it happens even if the HUD has been destroyed meanwhile.
            if (isReqSucc && isRewarded) {
                gp->ResetGame(false);
                gp->EnterGameState();
            }
        },
        AdPlacement::SkipReward);
}

void GameScreen::OnClickReset() {
    GamePlay* gp = GamePlay::Instance();
    if (!gp || gp->GameState == GameState::Result) return;
    PlayButtonSound();
    bl::Log::Debug("reset game");
    // Read before the reset, so the ad and the analytics are recorded against the level on which
    // the player tapped.
    const int level = gp->CurrentLevel();
    Ads* ads = Ads::Instance();
    // The reset goes ahead at once, and again at every tap; the ad only records itself
    // when it was shown, and is not asked for again while one is on its way.
    if (level > 3 && ads && !m_resetInterstitialRequested && ads->CanPlayInterstitial(level)) {
        m_resetInterstitialRequested = true;
        ads->ShowInterstitial([self = bl::Ref<GameScreen>(this), level](bool isReqSucc, bool, Advertiser) {
            if (self) self->m_resetInterstitialRequested = false;
            if (!isReqSucc) return;
            if (Ads* a = Ads::Instance()) a->PlayedInterstitialAds(level);
        });
    }
    GAWrapper::PE_ResetClick(level);
    GAWrapper::PE_CompleteReplaypageTimes(level);
    // Saturating, so the count stops at its maximum instead of overflowing.
    gp->ResetCount = bl::SaturatingAdd(gp->ResetCount, 1);
    gp->ResetGame(false);
    gp->EnterGameState();
    if (BtnResset) BtnResset->Play("Click", 0, 0);
}
