#include "services/adsdk/ads1/FirstNetworkAd.h"

#include "services/adsdk/ads1/FirstNetwork.h"
#include "services/adsdk/ads1/FirstNetworkAdState.h"

namespace bl::svc::ads1 {

void FirstNetworkAd::State::OnAdSignal(ads::AdId id, ads::AdSignal signal, const std::string& message) {
    const bool banner = Kind == ads::AdKind::Banner;
    switch (signal) {
    case ads::AdSignal::Loaded:
        Response = FirstNetwork::ResponseFor(id);
        Loaded.Raise();
        break;
    case ads::AdSignal::LoadFailed:
        FailedToLoad.Raise(message);
        break;
    case ads::AdSignal::Opened:
        // A banner's impression is not an event of this network.
        if (!banner) Opening.Raise();
        break;
    case ads::AdSignal::ShowFailed:
        FailedToShow.Raise(message);
        break;
    case ads::AdSignal::Clicked:
        // Pressing a banner opens it; a full-screen ad is already open.
        if (banner) Opening.Raise();
        LeavingApplication.Raise();
        break;
    case ads::AdSignal::Closed:
        Closed.Raise();
        break;
    case ads::AdSignal::Rewarded:
        EarnedReward.Raise(FirstNetwork::SandboxReward());
        break;
    }
}

FirstNetworkAd::FirstNetworkAd(std::shared_ptr<State> state) : m_state(std::move(state)) {}

FirstNetworkAd::~FirstNetworkAd() {
    // The block may outlive this object (a handler of its event is running), so
    // the sandbox ad goes now.
    Destroy();
}

void FirstNetworkAd::Destroy() {
    m_state->Release();
}

ResponseInfo FirstNetworkAd::GetResponseInfo() const {
    return m_state->Response;
}
const std::string& FirstNetworkAd::UnitId() const {
    return m_state->Unit();
}
ads::AdId FirstNetworkAd::SandboxId() const {
    return m_state->Id();
}

void FirstNetworkAd::LoadAd(const AdRequest&) {
    if (m_state->Id()) ads::Sandbox::Load(m_state->Id());
}

bool FirstNetworkAd::IsLoaded() const {
    return m_state->CurrentState() == ads::AdState::Loaded;
}

void FirstNetworkAd::Show() {
    if (m_state->Id()) ads::Sandbox::Show(m_state->Id());
}

} // namespace bl::svc::ads1
