#include "services/adsdk/ads2/RewardedVideoAd.h"

#include "services/adsdk/AdLink.h"

namespace bl::svc::ads2 {

struct RewardedVideoAd::State : ads::AdLink {
    ads::Event<> Loaded;
    ads::Event<const std::string&> Failed;
    ads::Event<> Impression;
    ads::Event<> Clicked;
    ads::Event<> Complete;
    ads::Event<> Succeeded;
    ads::Event<> Closed;
    const void* Host = nullptr;

    void OnAdSignal(ads::AdId, ads::AdSignal signal, const std::string& message) override {
        switch (signal) {
        case ads::AdSignal::Loaded:
            Loaded.Raise();
            break;
        case ads::AdSignal::LoadFailed:
            Failed.Raise(message);
            break;
        case ads::AdSignal::Opened:
            Impression.Raise();
            break;
        case ads::AdSignal::Clicked:
            Clicked.Raise();
            break;
        case ads::AdSignal::Closed:
            Closed.Raise();
            break;
        case ads::AdSignal::Rewarded:
            Complete.Raise();
            Succeeded.Raise();
            break;
        // Show() answers false up front; the sandbox's later refusal adds nothing.
        case ads::AdSignal::ShowFailed:
            break;
        }
    }
};

RewardedVideoAd::RewardedVideoAd(std::string placementId)
    : m_state(ads::AdLink::Make<State>(ads::Network::Second, ads::AdKind::Rewarded, std::move(placementId))),
      OnLoaded(m_state->Loaded), OnFailed(m_state->Failed), OnImpression(m_state->Impression),
      OnClicked(m_state->Clicked), OnComplete(m_state->Complete), OnSucceeded(m_state->Succeeded),
      OnClosed(m_state->Closed) {}

RewardedVideoAd::~RewardedVideoAd() {
    Dispose();
}

void RewardedVideoAd::Register(const void* host) {
    m_state->Host = host;
}
const void* RewardedVideoAd::Host() const {
    return m_state->Host;
}

void RewardedVideoAd::LoadAd() {
    if (m_state->Id()) ads::Sandbox::Load(m_state->Id());
}

bool RewardedVideoAd::IsValid() const {
    return m_state->CurrentState() == ads::AdState::Loaded;
}

bool RewardedVideoAd::Show() {
    return IsValid() && ads::Sandbox::Show(m_state->Id());
}

void RewardedVideoAd::Dispose() {
    m_state->Release();
}

const std::string& RewardedVideoAd::PlacementId() const {
    return m_state->Unit();
}
ads::AdId RewardedVideoAd::SandboxId() const {
    return m_state->Id();
}

} // namespace bl::svc::ads2
