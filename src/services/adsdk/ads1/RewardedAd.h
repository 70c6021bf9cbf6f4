#pragma once
// A rewarded full-screen ad of the first sandbox network for one unit id.
// Events are raised on the main thread, at least one frame after their cause.
#include <string>

#include "services/adsdk/AdEvent.h"
#include "services/adsdk/ads1/FirstNetworkAd.h"

namespace bl::svc::ads1 {

class RewardedAd : public FirstNetworkAd {
public:
    explicit RewardedAd(std::string unitId);

    using FirstNetworkAd::IsLoaded;
    using FirstNetworkAd::LoadAd;
    using FirstNetworkAd::Show; // a loaded ad; otherwise OnAdFailedToShow follows

    ads::Event<>& OnAdLoaded;
    ads::Event<const std::string&>& OnAdFailedToLoad; // message
    ads::Event<>& OnAdOpening;
    ads::Event<>& OnAdClosed;
    // The countdown ran out: the user has earned the reward (type and amount).
    ads::Event<const Reward&>& OnUserEarnedReward;
    ads::Event<const std::string&>& OnAdFailedToShow;
};

} // namespace bl::svc::ads1
