#pragma once
// Start-up and device queries of the first sandbox network.
#include <functional>

#include "services/adsdk/SandboxTypes.h"
#include "services/adsdk/ads1/FirstNetworkTypes.h"

namespace bl::svc::ads1 {

class FirstNetwork {
public:
    using InitCompleteHandler = std::function<void(const InitializationStatus&)>;

    // Starts the network; `onComplete` receives, a frame later at the earliest, the
    // readiness of every mediation adapter ("sandbox.first.mediation_adapters").
    // Ads may be loaded before it completes.
    static void Initialize(InitCompleteHandler onComplete);
    static bool IsInitialized();

    // Device pixels per density-independent unit.
    static float GetDeviceScale();

    // What a loaded ad reports about the adapter that served it.
    static ResponseInfo ResponseFor(ads::AdId id);
    // What a rewarded ad grants ("sandbox.first.reward_type" / "reward_amount").
    static Reward SandboxReward();
    static AdValue SandboxPaidValue();
};

} // namespace bl::svc::ads1
