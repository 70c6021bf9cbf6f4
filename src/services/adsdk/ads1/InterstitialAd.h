#pragma once
// A full-screen interstitial of the first sandbox network for one unit id.
// Events are raised on the main thread, at least one frame after their cause.
#include <string>

#include "services/adsdk/AdEvent.h"
#include "services/adsdk/ads1/FirstNetworkAd.h"

namespace bl::svc::ads1 {

class InterstitialAd : public FirstNetworkAd {
public:
    explicit InterstitialAd(std::string unitId);

    using FirstNetworkAd::IsLoaded;
    using FirstNetworkAd::LoadAd;
    using FirstNetworkAd::Show; // a loaded ad; otherwise OnAdFailedToShow follows

    ads::Event<>& OnAdLoaded;
    ads::Event<const std::string&>& OnAdFailedToLoad; // message
    ads::Event<>& OnAdOpening;
    ads::Event<>& OnAdClosed;
    ads::Event<>& OnAdLeavingApplication; // the user clicked the ad
    ads::Event<const std::string&>& OnAdFailedToShow;
};

} // namespace bl::svc::ads1
