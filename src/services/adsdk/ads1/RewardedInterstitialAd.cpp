#include "services/adsdk/ads1/RewardedInterstitialAd.h"

#include <map>

#include "services/adsdk/ads1/FirstNetwork.h"
#include "services/adsdk/ads1/FirstNetworkAdState.h"

namespace bl::svc::ads1 {

namespace {
// Ads still loading: held here until their load handler takes them.
std::map<ads::AdId, std::unique_ptr<RewardedInterstitialAd>>& Loading() {
    static std::map<ads::AdId, std::unique_ptr<RewardedInterstitialAd>> loading;
    return loading;
}
} // namespace

// This kind answers its load through a handler rather than events, pays on
// opening and grants its reward through the handler given to Show; the rest is
// the network's usual signal handling.
struct RewardedInterstitialAd::LoadState : FirstNetworkAd::State {
    using State::State;

    ads::Event<const AdValue&> Paid;
    LoadHandler OnLoaded;
    RewardHandler OnReward;

    void OnAdSignal(ads::AdId id, ads::AdSignal signal, const std::string& message) override {
        switch (signal) {
        case ads::AdSignal::Loaded:
            Response = FirstNetwork::ResponseFor(id);
            [[fallthrough]];
        case ads::AdSignal::LoadFailed: {
            auto it = Loading().find(id);
            if (it == Loading().end()) return;
            auto ad = std::move(it->second);
            Loading().erase(it);
            auto handler = std::move(OnLoaded);
            if (signal == ads::AdSignal::Loaded) {
                if (handler) handler(std::move(ad), {});
            } else {
                ad.reset();
                if (handler) handler(nullptr, message);
            }
            break;
        }
        case ads::AdSignal::Opened:
            State::OnAdSignal(id, signal, message);
            Paid.Raise(FirstNetwork::SandboxPaidValue());
            break;
        case ads::AdSignal::Rewarded:
            if (OnReward) OnReward(FirstNetwork::SandboxReward());
            break;
        case ads::AdSignal::ShowFailed:
        case ads::AdSignal::Clicked:
        case ads::AdSignal::Closed:
            State::OnAdSignal(id, signal, message);
            break;
        }
    }
};

RewardedInterstitialAd::RewardedInterstitialAd(std::shared_ptr<LoadState> state)
    : FirstNetworkAd(state), OnAdFailedToPresentFullScreenContent(state->FailedToShow),
      OnAdDidPresentFullScreenContent(state->Opening), OnAdDidDismissFullScreenContent(state->Closed),
      OnPaidEvent(state->Paid) {}

RewardedInterstitialAd::LoadState& RewardedInterstitialAd::Own() const {
    // The constructor only takes a LoadState.
    return static_cast<LoadState&>(*m_state);
}

void RewardedInterstitialAd::Load(const std::string& unitId, const AdRequest&, LoadHandler onLoaded) {
    std::unique_ptr<RewardedInterstitialAd> ad(
        new RewardedInterstitialAd(State::Make<LoadState>(ads::AdKind::RewardedInterstitial, unitId)));
    ad->Own().OnLoaded = std::move(onLoaded);
    ads::AdId id = ad->SandboxId();
    // Loads dropped by a sandbox reset never complete; let them go.
    std::erase_if(Loading(), [](auto& kv) { return ads::Sandbox::State(kv.first) == ads::AdState::Destroyed; });
    Loading()[id] = std::move(ad);
    ads::Sandbox::Load(id);
}

void RewardedInterstitialAd::Show(RewardHandler onReward) {
    Own().OnReward = std::move(onReward);
    FirstNetworkAd::Show();
}

} // namespace bl::svc::ads1
