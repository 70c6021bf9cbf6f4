/*
 * Builds a rewarded ad whose public events are references into the state that the base constructor
 * has already created, including the earned-reward event.
 */
#include "services/adsdk/ads1/RewardedAd.h"

#include "services/adsdk/ads1/FirstNetworkAdState.h"

namespace bl::svc::ads1 {

RewardedAd::RewardedAd(std::string unitId)
    : FirstNetworkAd(State::Make(ads::AdKind::Rewarded, std::move(unitId))), OnAdLoaded(m_state->Loaded),
      OnAdFailedToLoad(m_state->FailedToLoad), OnAdOpening(m_state->Opening), OnAdClosed(m_state->Closed),
      OnUserEarnedReward(m_state->EarnedReward), OnAdFailedToShow(m_state->FailedToShow) {}

} // namespace bl::svc::ads1
