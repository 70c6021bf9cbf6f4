#include "services/adsdk/ads1/RewardedAd.h"

#include "services/adsdk/AdLink.h"
#include "services/adsdk/ads1/FirstNetwork.h"

namespace bl::svc::ads1 {

struct RewardedAd::State : ads::AdLink {
    ads::Event<> Loaded;
    ads::Event<const std::string&> FailedToLoad;
    ads::Event<> Opening;
    ads::Event<> Closed;
    ads::Event<const Reward&> EarnedReward;
    ads::Event<const std::string&> FailedToShow;
    ResponseInfo Response;

    void OnAdSignal(ads::AdId id, ads::AdSignal signal, const std::string& message) override {
        switch (signal) {
        case ads::AdSignal::Loaded:
            Response = FirstNetwork::ResponseFor(id);
            Loaded.Raise();
            break;
        case ads::AdSignal::LoadFailed:
            FailedToLoad.Raise(message);
            break;
        case ads::AdSignal::Opened:
            Opening.Raise();
            break;
        case ads::AdSignal::ShowFailed:
            FailedToShow.Raise(message);
            break;
        case ads::AdSignal::Clicked:
            break;
        case ads::AdSignal::Closed:
            Closed.Raise();
            break;
        case ads::AdSignal::Rewarded:
            EarnedReward.Raise(FirstNetwork::SandboxReward());
            break;
        }
    }
};

RewardedAd::RewardedAd(std::string unitId)
    : m_state(ads::AdLink::Make<State>(ads::Network::First, ads::AdKind::Rewarded, std::move(unitId))),
      OnAdLoaded(m_state->Loaded), OnAdFailedToLoad(m_state->FailedToLoad), OnAdOpening(m_state->Opening),
      OnAdClosed(m_state->Closed), OnUserEarnedReward(m_state->EarnedReward),
      OnAdFailedToShow(m_state->FailedToShow) {}

RewardedAd::~RewardedAd() {
    Destroy();
}

void RewardedAd::LoadAd(const AdRequest&) {
    if (m_state->Id()) ads::Sandbox::Load(m_state->Id());
}

bool RewardedAd::IsLoaded() const {
    return m_state->CurrentState() == ads::AdState::Loaded;
}

void RewardedAd::Show() {
    if (m_state->Id()) ads::Sandbox::Show(m_state->Id());
}

void RewardedAd::Destroy() {
    m_state->Release();
}

ResponseInfo RewardedAd::GetResponseInfo() const {
    return m_state->Response;
}
const std::string& RewardedAd::UnitId() const {
    return m_state->Unit();
}
ads::AdId RewardedAd::SandboxId() const {
    return m_state->Id();
}

} // namespace bl::svc::ads1
