#include "services/adsdk/ads2/InterstitialAd.h"

#include "services/adsdk/AdLink.h"

namespace bl::svc::ads2 {

struct InterstitialAd::State : ads::AdLink {
    ads::Event<> Loaded;
    ads::Event<const std::string&> Failed;
    ads::Event<> Impression;
    ads::Event<> Clicked;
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
        // Show() answers false up front; the sandbox's later refusal adds nothing.
        case ads::AdSignal::ShowFailed:
        case ads::AdSignal::Rewarded:
            break;
        }
    }
};

InterstitialAd::InterstitialAd(std::string placementId)
    : m_state(
          ads::AdLink::Make<State>(ads::Network::Second, ads::AdKind::Interstitial, std::move(placementId))),
      OnLoaded(m_state->Loaded), OnFailed(m_state->Failed), OnImpression(m_state->Impression),
      OnClicked(m_state->Clicked), OnClosed(m_state->Closed) {}

InterstitialAd::~InterstitialAd() {
    Dispose();
}

void InterstitialAd::Register(const void* host) {
    m_state->Host = host;
}
const void* InterstitialAd::Host() const {
    return m_state->Host;
}

void InterstitialAd::LoadAd() {
    if (m_state->Id()) ads::Sandbox::Load(m_state->Id());
}

bool InterstitialAd::IsValid() const {
    return m_state->CurrentState() == ads::AdState::Loaded;
}

bool InterstitialAd::Show() {
    return IsValid() && ads::Sandbox::Show(m_state->Id());
}

void InterstitialAd::Dispose() {
    m_state->Release();
}

const std::string& InterstitialAd::PlacementId() const {
    return m_state->Unit();
}
ads::AdId InterstitialAd::SandboxId() const {
    return m_state->Id();
}

} // namespace bl::svc::ads2
