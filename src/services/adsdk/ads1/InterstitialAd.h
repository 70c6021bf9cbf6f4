#pragma once
// A full-screen interstitial of the first sandbox network for one unit id.
// Events are raised on the main thread, at least one frame after their cause.
#include <memory>
#include <string>

#include "services/adsdk/AdEvent.h"
#include "services/adsdk/SandboxTypes.h"
#include "services/adsdk/ads1/FirstNetworkTypes.h"

namespace bl::svc::ads1 {

class InterstitialAd {
    struct State;
    std::shared_ptr<State> m_state; // first: the events below refer into it

public:
    explicit InterstitialAd(std::string unitId);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    // Shows a loaded ad; otherwise OnAdFailedToShow follows.
    void Show();
    // No event follows a destroy. Safe to call from inside this ad's own event.
    void Destroy();
    ResponseInfo GetResponseInfo() const;
    const std::string& UnitId() const;
    ads::AdId SandboxId() const;

    ads::Event<>& OnAdLoaded;
    ads::Event<const std::string&>& OnAdFailedToLoad; // message
    ads::Event<>& OnAdOpening;
    ads::Event<>& OnAdClosed;
    ads::Event<>& OnAdLeavingApplication; // the user clicked the ad
    ads::Event<const std::string&>& OnAdFailedToShow;
};

} // namespace bl::svc::ads1
