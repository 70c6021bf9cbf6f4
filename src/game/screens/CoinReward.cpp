/*
 * Carries the payout from button press to level change. Start fixes the amount in m_coin;
 * OnClickNoThank passes it straight to Pay, while OnClickGet passes the tripled amount once the
 * video callback reports a reward. Pay books the coins and starts FlyCoinsCo, which after a delay
 * hands them to the flight or, without one, lands them itself. Either way CoinFlyEnd follows and
 * calls NextLevel. m_paying, m_unflown and m_closed guard against a second payout, landing or
 * level change.
 */
#include "game/screens/CoinReward.h"

#include <spdlog/fmt/fmt.h>

#include "engine/anim/Animator.h"
#include "engine/core/Math.h"
#include "engine/i18n/Localization.h"
#include "engine/ui/Text.h"
#include "game/ads/Ads.h"
#include "game/analytics/GAWrapper.h"
#include "game/core/Game.h"
#include "game/core/GamePlay.h"
#include "game/core/User.h"
#include "game/driving/AudioManager.h"
#include "game/screens/CoinFly.h"
#include "game/screens/CoinUI.h"
#include "game/screens/VideoButton.h"

namespace {

void PlayButtonSound() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayButtonSound();
}

} // namespace

int CoinReward::BaseAmount(int coinCollected) {
    // With 20 coins collected this gives 3 * 20 + 300 = 360; a result past the int range stays at
    // the limit instead of wrapping.
    return bl::SaturatingAdd(bl::SaturatingMul(3, coinCollected), 300);
}

void CoinReward::Awake() {
    s_instance = this;
    if (ScreenAnim)
        m_openAnim = ScreenAnim->ConnectEvent([this](const bl::AnimationEventInfo& e) {
            if (e.functionName == "OnOpenAnimFinish") OnOpenAnimFinish();
        });
}

void CoinReward::OnDestroy() {
    // Closed during the delay before the flight: Pay has already claimed these coins, so they are
    // landed here.
    if (m_unflown > 0) {
        GGame::Game::User().LandCoins(m_unflown);
        m_unflown = 0;
    }
    // Clear only our own registration; a newer screen's Awake may already have replaced it.
    if (s_instance.Get() == this) s_instance.Reset();
}

void CoinReward::Start() {
    GamePlay* game = GamePlay::Instance();
    const int level = game ? game->CurrentLevel() : 1;
    if (LevelText) LevelText->SetText(bl::Localization::Format("Level {0}", level));
    m_coin = BaseAmount(game ? game->CoinCollected : 0);
    if (CoinText) CoinText->SetText("+" + bl::Localization::Number(m_coin));
    if (TouchMask) TouchMask->SetActive(false);
    if (CoinFly && CoinUI) CoinFly->CoinUi = CoinUI->gameObject();
    if (CoinFly) m_flyEnd = CoinFly->ConnectCoinFlyEnd([this] { CoinFlyEnd(); });
    if (VideoButton) {
        VideoButton->SetNum(bl::SaturatingMul(VideoFactor, m_coin));
        // Its own Start may come after ours: read the readiness now, not its default.
        VideoButton->UpdateVideoButton(true);
    }
    // Without a usable video the free button shows at once; otherwise it waits for the timer
    // below.
    if (BtnNoThank) BtnNoThank->SetActive(!VideoButton || !VideoButton->IsEnable());
    Invoke(
        "ShowNoThank", [this] { ShowNoThank(); }, NoThankDelay);
}

void CoinReward::ShowNoThank() {
    if (BtnNoThank && !m_paying) BtnNoThank->SetActive(true);
}

void CoinReward::OnOpenAnimFinish() {
    if (ScreenAnim) ScreenAnim->SetEnabled(false);
}

void CoinReward::OnClickGet() {
    // A press while its video request runs would ask for a second video.
    if (m_paying || m_videoRequested) return;
    PlayButtonSound();
    Ads* ads = Ads::Instance();
    if (!ads) return;
    m_videoRequested = true;
    ads->ShowRewardedVideo(
        [self = bl::Ref<CoinReward>(this)](bool isReqSucc, bool isRewarded, Advertiser) {
            // Cleared before the checks, so the button can ask again after a failed or unrewarded
            // video.
            if (self) self->m_videoRequested = false;
            // The free button stays usable during the request, so the payout may already have been
            // made.
            if (!self || !isReqSucc || !isRewarded || self->m_paying) return;
            GamePlay* game = GamePlay::Instance();
            const int level = game ? game->CurrentLevel() : 0;
            if (Ads* a = Ads::Instance()) a->LastRewardVideoLevel = level;
            GAWrapper::PE_GoldClick(level);
            self->CancelInvoke("ShowNoThank");
            if (self->BtnNoThank) self->BtnNoThank->SetActive(false);
            if (self->VideoButton) self->VideoButton->gameObject()->SetActive(false);
            // The video amount replaces the base amount: with m_coin at 360 this pays 1080 in all.
            self->Pay(bl::SaturatingMul(VideoFactor, self->m_coin));
        },
        AdPlacement::Coin);
}

void CoinReward::OnClickNoThank() {
    if (m_paying) return;
    PlayButtonSound();
    Pay(m_coin);
}

void CoinReward::Pay(int coin) {
    // One payout per screen: a second finger on the other button in the same frame
    // must not pay twice.
    m_paying = true;
    // The choice is the claim: booked now, landed by the flight.
    GGame::Game::User().ClaimCoins(coin);
    m_unflown = coin;
    if (TouchMask) TouchMask->SetActive(true);
    StartTask(FlyCoinsCo(coin));
}

bl::Task CoinReward::FlyCoinsCo(int coin) {
    if (Anim) Anim->Play("Get");
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("Cash_Appear", 1);
    co_await bl::Seconds(FlyDelay);
    // Zeroed before the hand-over, or OnDestroy would land the same coins again.
    m_unflown = 0;
    if (CoinFly) {
        CoinFly->FlyCoin(coin);
    } else {
        GGame::Game::User().LandCoins(coin);
        CoinFlyEnd();
    }
}

void CoinReward::CoinFlyEnd() {
    if (TouchMask) TouchMask->SetActive(false);
    NextLevel();
}

void CoinReward::NextLevel() {
    if (m_closed) return;
    m_closed = true;
    if (GamePlay* game = GamePlay::Instance()) game->CloseCoinReward();
}
