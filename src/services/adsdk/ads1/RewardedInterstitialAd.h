#pragma once
// A rewarded interstitial of the first sandbox network. It is loaded through the
// static Load, whose handler receives the ad (or an error text) at least a frame
// later; the ad is shown with a reward handler. Events are raised on the main
// thread, at least one frame after their cause.
#include <functional>
#include <memory>
#include <string>

#include "services/adsdk/AdEvent.h"
#include "services/adsdk/ads1/FirstNetworkAd.h"

namespace bl::svc::ads1 {

class RewardedInterstitialAd : public FirstNetworkAd {
public:
    // Exactly one of the two is set: the loaded ad, or why none loaded.
    using LoadHandler =
        std::function<void(std::unique_ptr<RewardedInterstitialAd> ad, const std::string& error)>;
    using RewardHandler = std::function<void(const Reward&)>;

    static void Load(const std::string& unitId, const AdRequest& request, LoadHandler onLoaded);

    // `onReward` runs once the countdown has run out (not when closed earlier).
    void Show(RewardHandler onReward);

    ads::Event<const std::string&>& OnAdFailedToPresentFullScreenContent; // message
    ads::Event<>& OnAdDidPresentFullScreenContent;
    ads::Event<>& OnAdDidDismissFullScreenContent;
    ads::Event<const AdValue&>& OnPaidEvent;

private:
    struct LoadState;
    explicit RewardedInterstitialAd(std::shared_ptr<LoadState> state);
    LoadState& Own() const;
};

} // namespace bl::svc::ads1
