#include "services/adsdk/ads1/BannerView.h"

#include <cmath>

#include "services/adsdk/AdLink.h"
#include "services/adsdk/ads1/FirstNetwork.h"

namespace bl::svc::ads1 {

struct BannerView::State : ads::AdLink {
    ads::Event<> Loaded;
    ads::Event<const std::string&> FailedToLoad;
    ads::Event<> Opening;
    ads::Event<> Closed;
    ads::Event<> LeavingApplication;
    ResponseInfo Response;
    AdSize Size;
    AdPosition Position = AdPosition::Bottom;
    bool Hidden = false;

    void OnAdSignal(ads::AdId id, ads::AdSignal signal, const std::string& message) override {
        switch (signal) {
        case ads::AdSignal::Loaded:
            Response = FirstNetwork::ResponseFor(id);
            Loaded.Raise();
            break;
        case ads::AdSignal::LoadFailed:
            FailedToLoad.Raise(message);
            break;
        case ads::AdSignal::Clicked:
            Opening.Raise();
            LeavingApplication.Raise();
            break;
        case ads::AdSignal::Closed:
            Closed.Raise();
            break;
        // A banner's impression is not an event of this network.
        case ads::AdSignal::Opened:
        case ads::AdSignal::ShowFailed:
        case ads::AdSignal::Rewarded:
            break;
        }
    }
};

BannerView::BannerView(std::string unitId, AdSize size, AdPosition position)
    : m_state(ads::AdLink::Make<State>(ads::Network::First, ads::AdKind::Banner, std::move(unitId))),
      OnAdLoaded(m_state->Loaded), OnAdFailedToLoad(m_state->FailedToLoad), OnAdOpening(m_state->Opening),
      OnAdClosed(m_state->Closed), OnAdLeavingApplication(m_state->LeavingApplication) {
    m_state->Size = size;
    m_state->Position = position;
}

BannerView::~BannerView() {
    Destroy();
}

void BannerView::LoadAd(const AdRequest&) {
    if (!m_state->Id()) return;
    ads::Sandbox::Load(m_state->Id());
    if (!m_state->Hidden) ads::Sandbox::ShowBanner(m_state->Id(), Rect());
}

void BannerView::Show() {
    if (!m_state->Id()) return;
    m_state->Hidden = false;
    ads::Sandbox::ShowBanner(m_state->Id(), Rect());
}

void BannerView::Hide() {
    if (!m_state->Id()) return;
    m_state->Hidden = true;
    ads::Sandbox::HideBanner(m_state->Id());
}

void BannerView::Destroy() {
    m_state->Release();
}

float BannerView::GetHeightInPixels() const {
    return float(std::lround(m_state->Size.Height * ads::Sandbox::Config().DensityScale));
}

float BannerView::GetWidthInPixels() const {
    const auto& c = ads::Sandbox::Config();
    if (m_state->Size.FullWidth) return float(c.ScreenWidth);
    return float(std::lround(m_state->Size.Width * c.DensityScale));
}

ResponseInfo BannerView::GetResponseInfo() const {
    return m_state->Response;
}
const std::string& BannerView::UnitId() const {
    return m_state->Unit();
}
AdSize BannerView::Size() const {
    return m_state->Size;
}
ads::AdId BannerView::SandboxId() const {
    return m_state->Id();
}

bool BannerView::IsVisible() const {
    auto info = ads::Sandbox::Find(m_state->Id());
    return info && info->Visible;
}

ads::BannerRect BannerView::Rect() const {
    const auto& c = ads::Sandbox::Config();
    const int w = int(GetWidthInPixels());
    const int h = int(GetHeightInPixels());
    const int y = m_state->Position == AdPosition::Bottom ? c.ScreenHeight - h : 0;
    return {(c.ScreenWidth - w) / 2, y, w, h};
}

} // namespace bl::svc::ads1
