#include "services/adsdk/ads2/AdView.h"

#include <cmath>

#include "services/adsdk/AdLink.h"

namespace bl::svc::ads2 {

namespace {
constexpr int kStandardHeight = 50; // density-independent units
}

struct AdView::State : ads::AdLink {
    ads::Event<> Loaded;
    ads::Event<const std::string&> Failed;
    ads::Event<> Impression;
    ads::Event<> Clicked;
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
        case ads::AdSignal::ShowFailed:
        case ads::AdSignal::Rewarded:
            break;
        }
    }
};

AdView::AdView(std::string placementId, AdViewSize)
    : m_state(ads::AdLink::Make<State>(ads::Network::Second, ads::AdKind::Banner, std::move(placementId))),
      OnLoaded(m_state->Loaded), OnFailed(m_state->Failed), OnImpression(m_state->Impression),
      OnClicked(m_state->Clicked) {}

AdView::~AdView() {
    Dispose();
}

void AdView::Register(const void* host) {
    m_state->Host = host;
}
const void* AdView::Host() const {
    return m_state->Host;
}

void AdView::LoadAd() {
    if (m_state->Id()) ads::Sandbox::Load(m_state->Id());
}

bool AdView::IsValid() const {
    auto s = m_state->CurrentState();
    return s == ads::AdState::Loaded || s == ads::AdState::Showing;
}

bool AdView::Show(AdPosition position) {
    if (!IsValid()) return false;
    const auto& c = ads::Sandbox::Config();
    const int h = int(HeightInPixels());
    ads::Sandbox::ShowBanner(m_state->Id(),
                             {0, position == AdPosition::Bottom ? c.ScreenHeight - h : 0, c.ScreenWidth, h});
    return true;
}

void AdView::Dispose() {
    m_state->Release();
}

float AdView::HeightInPixels() const {
    return float(std::lround(kStandardHeight * ads::Sandbox::Config().DensityScale));
}

const std::string& AdView::PlacementId() const {
    return m_state->Unit();
}
ads::AdId AdView::SandboxId() const {
    return m_state->Id();
}

} // namespace bl::svc::ads2
