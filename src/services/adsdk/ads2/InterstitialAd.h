#pragma once
// A full-screen interstitial of the second sandbox network for one placement id.
// Register it with its host scene object before loading; events are raised on
// the main thread, at least one frame after their cause. The object may be
// loaded again after it has been shown and closed.
#include <string>

#include "services/adsdk/ads2/SecondNetworkAd.h"

namespace bl::svc::ads2 {

class InterstitialAd : public SecondNetworkAd {
public:
    explicit InterstitialAd(std::string placementId);

    using SecondNetworkAd::IsValid; // loaded and not yet shown
    using SecondNetworkAd::Show;    // false (and nothing happens) unless valid

    ads::Event<>& OnClosed;
};

} // namespace bl::svc::ads2
