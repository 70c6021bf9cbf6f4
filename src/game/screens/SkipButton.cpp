/*
 * Offers a rewarded video as a way past the current level. Update polls at intervals during the
 * game state and leaves showing or hiding to UpdateSkipButton. A press runs OnClickSkip, whose
 * video callback finishes the level through GamePlay.
 */
#include "game/screens/SkipButton.h"

#include "engine/core/Time.h"
#include "game/ads/Ads.h"
#include "game/analytics/GAWrapper.h"
#include "game/core/GamePlay.h"

void SkipButton::Hide() {
    if (Button) Button->SetActive(false);
}

void SkipButton::Update() {
    GamePlay* game = GamePlay::Instance();
    if (!game || !game->IsGameState()) return;
    const float now = static_cast<float>(bl::Time::TimeSinceStart());
    // A press at 10.0 s holds back checks until the clock has passed 12.0 s.
    if (now - m_lastClickSkipTime <= PressPause) return;
    if (now - m_lastCheckVideoTime < CheckInterval) return;
    m_lastCheckVideoTime = now;
    UpdateSkipButton();
}

void SkipButton::UpdateSkipButton() {
    if (!EnableSkip || !Button) return;
    GamePlay* game = GamePlay::Instance();
    Ads* ads = Ads::Instance();
    // Hidden while its own request runs: a second press would ask for a second video.
    const bool show = !m_videoRequested && game && game->CurrentLevel() >= StartShowLevel && ads &&
                      ads->IsRewardedVideoReady(AdPlacement::SkipReward);
    if (Button->ActiveSelf() != show) Button->SetActive(show);
}

void SkipButton::OnClickSkip() {
    if (m_videoRequested) return;
    m_lastClickSkipTime = static_cast<float>(bl::Time::TimeSinceStart());
    Hide();
    Ads* ads = Ads::Instance();
    if (!ads) return;
    // Set before the call because the callback clears it; set afterwards, it could overwrite an
    // immediate answer.
    m_videoRequested = true;
    ads->ShowRewardedVideo(
        [self = bl::Ref<SkipButton>(this)](bool isReqSucc, bool isRewarded, Advertiser) {
            // Cleared ahead of the early return, so a failed or unrewarded video lets the button
            // come back.
            if (self) self->m_videoRequested = false;
            GamePlay* game = GamePlay::Instance();
            if (!isReqSucc || !isRewarded || !game) return;
            const int level = game->CurrentLevel();
            if (Ads* a = Ads::Instance()) a->LastRewardVideoLevel = level;
            GAWrapper::PE_SkipClick(level);
            // Set first, so the flag already holds while GameSuccess runs.
            game->IsSkipping = true;
            game->GameSuccess();
        },
        AdPlacement::SkipReward);
}
