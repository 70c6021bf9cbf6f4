#include "game/screens/FailScreen.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/i18n/Localization.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/ads/Ads.h"
#include "game/analytics/GAWrapper.h"
#include "game/core/GamePlay.h"
#include "game/driving/AudioManager.h"
#include "game/driving/Bus.h"
#include "game/framework/RandomTools.h"
#include "game/screens/ToastMessage.h"
#include "game/screens/VideoButton.h"

namespace {

int CurrentLevel() {
    GamePlay* game = GamePlay::Instance();
    return game ? game->CurrentLevel() : 0;
}

void RestartLevel() {
    if (GamePlay* game = GamePlay::Instance()) game->Restart();
}

void PlayButtonSound() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayButtonSound();
}

} // namespace

void FailScreen::Start() {
    if (Emoji && !EmojiSprites.empty()) Emoji->Sprite = RandomTools::PickRandomOne(EmojiSprites);
    ShowReason();
    // The blocker only covers the screen while it opens; left up it would make
    // the buttons of a screen without countdown unreachable.
    if (TouchMask) TouchMask->SetActive(false);
    if (!CanRevive) return;
    StartCountdown();
}

void FailScreen::OnDestroy() {
    m_seq.Kill();
    // A screen opened in the frame this one is removed is the open one now.
    if (Instance() == this) UISingletonScreen<FailScreen>::OnDestroy();
}

void FailScreen::ShowReason() {
    if (!Reason) return;
    // Only a fall takes hearts in play; anything else that emptied them (the debug
    // key) is said as what it did.
    const GamePlay* game = GamePlay::Instance();
    const bool fell = game && game->Bus && game->Bus->IsFallDead;
    Reason->SetText(bl::Localization::Text(fell ? FallText : OutOfHeartsText));
}

void FailScreen::StartCountdown() {
    if (CountdownProgress) CountdownProgress->FillAmount = 1;
    if (CountdownText) CountdownText->SetText(std::to_string(CountdownSeconds));
    if (BtnNoThank) {
        BtnNoThank->SetActive(false);
        // The video button may not have had its own first look yet; ask it now, so
        // "no video ready" is decided by the ads of this moment.
        if (VideoButton) VideoButton->UpdateVideoButton(true);
        if (!VideoButton || !VideoButton->IsEnable()) BtnNoThank->SetActive(true);
    }
    Invoke(
        "ShowNoThank", [this] { ShowNoThank(); }, NoThankDelay);
    PlayScale();

    m_seq = bl::Tweens::NewSequence();
    for (int n = CountdownSeconds - 1; n >= 0; --n) {
        const float fill = float(n) / float(CountdownSeconds);
        m_seq.Append(CountdownProgress
                         ? bl::UiTweens::Fill(CountdownProgress, fill, 1).SetEase(bl::Ease::Linear)
                         : bl::Tweens::Delay(1));
        m_seq.AppendCallback([this, n] {
            if (CountdownText) CountdownText->SetText(std::to_string(n));
            PlayScale();
        });
    }
    // Bound to the screen: once it is gone the countdown stops without calling back.
    m_seq.SetTarget(gameObject()).OnComplete([this] { OnCountDownFinish(); });
}

void FailScreen::PlayScale() {
    if (CountdownAnim) CountdownAnim->Play("Scale", -1, 0);
}

void FailScreen::StopCountdown() {
    m_break = true;
    m_seq.Kill();
}

void FailScreen::OnClickVideoRevive() {
    // One answer per screen: a press while a video is on its way, or after the
    // restart or revive was chosen, would restart or revive twice.
    if (m_waitingForVideo || m_answered) return;
    PlayButtonSound();
    StopCountdown();
    const int level = CurrentLevel();
    GAWrapper::PE_VideoReviveClick(true, level);
    m_waitingForVideo = true;
    Ads* ads = Ads::Instance();
    if (!ads) {
        OnVideoAnswer(false, false);
        return;
    }
    // The answer may come after this screen is gone (a new level clears it); then
    // there is nothing to keep and the static answer decides.
    ads->ShowRewardedVideo(
        [level, self = bl::Ref<FailScreen>(this)](bool isReqSucc, bool isRewarded, Advertiser) {
            GamePlay* game = GamePlay::Instance();
            if (self)
                self->OnVideoAnswer(isReqSucc, isRewarded);
            else if (game && game->GameState == GameState::Result)
                OnReviveVideo(level, isReqSucc, isRewarded);
        },
        AdPlacement::Revive);
}

void FailScreen::OnClickVideoNotReady() {
    if (m_waitingForVideo || m_answered) return;
    // The player asked for the revive: the countdown must not restart the level
    // while they wait for a video; "No thanks" stays offered.
    StopCountdown();
    ShowNoThank();
}

void FailScreen::OnVideoAnswer(bool isReqSucc, bool isRewarded) {
    m_waitingForVideo = false;
    if (!isReqSucc) {
        // No network could show a video: say so and keep the screen, so the player
        // can try again once one is ready, or say no.
        if (!NoVideoText.empty())
            ToastMessage::Instance().showToastOnUiThread(bl::Localization::Text(NoVideoText));
        ShowNoThank();
        if (VideoButton) VideoButton->UpdateVideoButton(true);
        return;
    }
    m_answered = true;
    OnReviveVideo(CurrentLevel(), isReqSucc, isRewarded);
}

void FailScreen::OnReviveVideo(int level, bool isReqSucc, bool isRewarded) {
    if (!isReqSucc || !isRewarded) {
        RestartLevel();
        return;
    }
    GAWrapper::PE_VideoRevive(level);
    GAWrapper::RE_VideRevive();
    if (GamePlay* game = GamePlay::Instance()) game->Revive();
}

void FailScreen::OnRestartInterstitial(int level, bool isReqSucc) {
    if (isReqSucc) {
        if (Ads* ads = Ads::Instance()) ads->PlayedInterstitialAds(level);
        GAWrapper::PE_FailPageInterstitialOnClickRestart(level);
    }
    RestartLevel();
}

void FailScreen::OnClickNoThanks() {
    if (m_waitingForVideo || m_answered) return;
    PlayButtonSound();
    GAWrapper::PE_VideoReviveClick(false, CurrentLevel());
    StopCountdown();
    m_answered = true;
    Restart(true);
}

void FailScreen::ShowNoThank() {
    if (BtnNoThank) BtnNoThank->SetActive(true);
}

void FailScreen::OnCountDownFinish() {
    if (m_break || m_answered) return;
    m_answered = true;
    Restart(true);
}

void FailScreen::Restart(bool needAds) {
    const int level = CurrentLevel();
    if (GamePlay* game = GamePlay::Instance()) game->SetScore(0);
    Ads* ads = Ads::Instance();
    if (!needAds || !ads || !ads->CanPlayInterstitial(level)) {
        RestartLevel();
        return;
    }
    bl::Log::Info("Play ads");
    ads->ShowInterstitial(
        [level](bool isReqSucc, bool, Advertiser) { OnRestartInterstitial(level, isReqSucc); });
}
