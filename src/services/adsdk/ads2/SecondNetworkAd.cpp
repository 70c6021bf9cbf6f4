#include "services/adsdk/ads2/SecondNetworkAd.h"

#include "services/adsdk/AdLink.h"

namespace bl::svc::ads2 {

// The shared block behind the ad object (see ads::AdLink for why it is separate).
struct SecondNetworkAd::State : ads::AdLink {
    ads::Event<> Loaded;
    ads::Event<const std::string&> Failed;
    ads::Event<> Impression;
    ads::Event<> Clicked;
    ads::Event<> Closed;
    ads::Event<> Complete;
    ads::Event<> Succeeded;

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

SecondNetworkAd::SecondNetworkAd(ads::AdKind kind, std::string placementId)
    : m_state(ads::AdLink::Make<State>(ads::Network::Second, kind, std::move(placementId))),
      OnLoaded(m_state->Loaded), OnFailed(m_state->Failed), OnImpression(m_state->Impression),
      OnClicked(m_state->Clicked), m_closed(m_state->Closed), m_complete(m_state->Complete),
      m_succeeded(m_state->Succeeded) {}

SecondNetworkAd::~SecondNetworkAd() {
    // The block may outlive this object (a handler of its event is running), so
    // the sandbox ad goes now.
    Dispose();
}

void SecondNetworkAd::Register(const void* host) {
    m_host = host;
}
const void* SecondNetworkAd::Host() const {
    return m_host;
}

void SecondNetworkAd::LoadAd() {
    if (m_state->Id()) ads::Sandbox::Load(m_state->Id());
}

void SecondNetworkAd::Dispose() {
    m_state->Release();
}

const std::string& SecondNetworkAd::PlacementId() const {
    return m_state->Unit();
}
ads::AdId SecondNetworkAd::SandboxId() const {
    return m_state->Id();
}

ads::AdState SecondNetworkAd::CurrentState() const {
    return m_state->CurrentState();
}

bool SecondNetworkAd::IsValid() const {
    return CurrentState() == ads::AdState::Loaded;
}

bool SecondNetworkAd::Show() {
    return IsValid() && ads::Sandbox::Show(m_state->Id());
}

} // namespace bl::svc::ads2
