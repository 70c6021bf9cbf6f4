/*
 * Creates an interstitial and exposes the base's protected closed event as OnClosed.
 */
#include "services/adsdk/ads2/InterstitialAd.h"

namespace bl::svc::ads2 {

InterstitialAd::InterstitialAd(std::string placementId)
    : SecondNetworkAd(ads::AdKind::Interstitial, std::move(placementId)), OnClosed(m_closed) {}

} // namespace bl::svc::ads2
