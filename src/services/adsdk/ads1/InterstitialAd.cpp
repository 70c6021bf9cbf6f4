/*
 * Builds an interstitial by letting the base constructor create the shared state first, because
 * the public event references bind to events inside that state.
 */
#include "services/adsdk/ads1/InterstitialAd.h"

#include "services/adsdk/ads1/FirstNetworkAdState.h"

namespace bl::svc::ads1 {

InterstitialAd::InterstitialAd(std::string unitId)
    : FirstNetworkAd(State::Make(ads::AdKind::Interstitial, std::move(unitId))), OnAdLoaded(m_state->Loaded),
      OnAdFailedToLoad(m_state->FailedToLoad), OnAdOpening(m_state->Opening), OnAdClosed(m_state->Closed),
      OnAdLeavingApplication(m_state->LeavingApplication), OnAdFailedToShow(m_state->FailedToShow) {}

} // namespace bl::svc::ads1
