#include "services/adsdk/ads1/RewardedInterstitialAd.h"

#include <map>

#include "services/adsdk/AdLink.h"
#include "services/adsdk/ads1/FirstNetwork.h"

namespace bl::svc::ads1 {

namespace {
// Ads still loading: held here until their load handler takes them.
std::map<ads::AdId, std::unique_ptr<RewardedInterstitialAd>>& Loading() {
    static std::map<ads::AdId, std::unique_ptr<RewardedInterstitialAd>> loading;
    return loading;
}
} // namespace

struct RewardedInterstitialAd::State : ads::AdLink {
    ads::Event<const std::string&> FailedToPresent;
    ads::Event<> Presented;
    ads::Event<> Dismissed;
    ads::Event<const AdValue&> Paid;
    ResponseInfo Response;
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
            Presented.Raise();
            Paid.Raise(FirstNetwork::SandboxPaidValue());
            break;
        case ads::AdSignal::ShowFailed:
            FailedToPresent.Raise(message);
            break;
        case ads::AdSignal::Rewarded:
            if (OnReward) OnReward(FirstNetwork::SandboxReward());
            break;
        case ads::AdSignal::Closed:
            Dismissed.Raise();
            break;
        case ads::AdSignal::Clicked:
            break;
        }
    }
};

RewardedInterstitialAd::RewardedInterstitialAd(std::string unitId)
    : m_state(ads::AdLink::Make<State>(ads::Network::First, ads::AdKind::RewardedInterstitial,
                                       std::move(unitId))),
      OnAdFailedToPresentFullScreenContent(m_state->FailedToPresent),
      OnAdDidPresentFullScreenContent(m_state->Presented),
      OnAdDidDismissFullScreenContent(m_state->Dismissed), OnPaidEvent(m_state->Paid) {}

void RewardedInterstitialAd::Load(const std::string& unitId, const AdRequest&, LoadHandler onLoaded) {
    std::unique_ptr<RewardedInterstitialAd> ad(new RewardedInterstitialAd(unitId));
    ad->m_state->OnLoaded = std::move(onLoaded);
    ads::AdId id = ad->m_state->Id();
    // Loads dropped by a sandbox reset never complete; let them go.
    std::erase_if(Loading(), [](auto& kv) { return ads::Sandbox::State(kv.first) == ads::AdState::Destroyed; });
    Loading()[id] = std::move(ad);
    ads::Sandbox::Load(id);
}

RewardedInterstitialAd::~RewardedInterstitialAd() {
    Destroy();
}

void RewardedInterstitialAd::Show(RewardHandler onReward) {
    m_state->OnReward = std::move(onReward);
    if (m_state->Id()) ads::Sandbox::Show(m_state->Id());
}

void RewardedInterstitialAd::Destroy() {
    m_state->Release();
}

ResponseInfo RewardedInterstitialAd::GetResponseInfo() const {
    return m_state->Response;
}
const std::string& RewardedInterstitialAd::UnitId() const {
    return m_state->Unit();
}
ads::AdId RewardedInterstitialAd::SandboxId() const {
    return m_state->Id();
}

} // namespace bl::svc::ads1
