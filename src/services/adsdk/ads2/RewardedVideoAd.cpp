/*
 * Creates a rewarded ad and exposes the base's completion, success and closing events.
 */
#include "services/adsdk/ads2/RewardedVideoAd.h"

namespace bl::svc::ads2 {

RewardedVideoAd::RewardedVideoAd(std::string placementId)
    : SecondNetworkAd(ads::AdKind::Rewarded, std::move(placementId)), OnComplete(m_complete),
      OnSucceeded(m_succeeded), OnClosed(m_closed) {}

} // namespace bl::svc::ads2
