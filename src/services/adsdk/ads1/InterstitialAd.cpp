#include "services/adsdk/ads1/InterstitialAd.h"

#include "services/adsdk/AdLink.h"
#include "services/adsdk/ads1/FirstNetwork.h"

namespace bl::svc::ads1 {

struct InterstitialAd::State : ads::AdLink {
    ads::Event<> Loaded;
    ads::Event<const std::string&> FailedToLoad;
    ads::Event<> Opening;
    ads::Event<> Closed;
    ads::Event<> LeavingApplication;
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
            LeavingApplication.Raise();
            break;
        case ads::AdSignal::Closed:
            Closed.Raise();
            break;
        case ads::AdSignal::Rewarded:
            break;
        }
    }
};

InterstitialAd::InterstitialAd(std::string unitId)
    : m_state(ads::AdLink::Make<State>(ads::Network::First, ads::AdKind::Interstitial, std::move(unitId))),
      OnAdLoaded(m_state->Loaded), OnAdFailedToLoad(m_state->FailedToLoad), OnAdOpening(m_state->Opening),
      OnAdClosed(m_state->Closed), OnAdLeavingApplication(m_state->LeavingApplication),
      OnAdFailedToShow(m_state->FailedToShow) {}

InterstitialAd::~InterstitialAd() {
    Destroy();
}

void InterstitialAd::LoadAd(const AdRequest&) {
    if (m_state->Id()) ads::Sandbox::Load(m_state->Id());
}

bool InterstitialAd::IsLoaded() const {
    return m_state->CurrentState() == ads::AdState::Loaded;
}

void InterstitialAd::Show() {
    if (m_state->Id()) ads::Sandbox::Show(m_state->Id());
}

void InterstitialAd::Destroy() {
    m_state->Release();
}

ResponseInfo InterstitialAd::GetResponseInfo() const {
    return m_state->Response;
}
const std::string& InterstitialAd::UnitId() const {
    return m_state->Unit();
}
ads::AdId InterstitialAd::SandboxId() const {
    return m_state->Id();
}

} // namespace bl::svc::ads1
