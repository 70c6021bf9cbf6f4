/*
 * Turns a banner's size and edge into a pixel rectangle and hands it to the sandbox under the ad's
 * id. LoadAd and Show compute that rectangle afresh, while Hide sets a flag that later loads
 * respect. Without a sandbox id, all three do nothing.
 */
#include "services/adsdk/ads1/BannerView.h"

#include <cmath>

#include "services/adsdk/ads1/FirstNetworkAdState.h"

namespace bl::svc::ads1 {

BannerView::BannerView(std::string unitId, AdSize size, AdPosition position)
    : FirstNetworkAd(State::Make(ads::AdKind::Banner, std::move(unitId))), OnAdLoaded(m_state->Loaded),
      OnAdFailedToLoad(m_state->FailedToLoad), OnAdOpening(m_state->Opening), OnAdClosed(m_state->Closed),
      OnAdLeavingApplication(m_state->LeavingApplication), m_size(size), m_position(position) {}

void BannerView::LoadAd(const AdRequest& request) {
    if (!m_state->Id()) return;
    FirstNetworkAd::LoadAd(request);
    // A reload after Hide stays hidden until Show clears the flag.
    if (!m_hidden) ads::Sandbox::ShowBanner(m_state->Id(), Rect());
}

void BannerView::Show() {
    if (!m_state->Id()) return;
    m_hidden = false;
    ads::Sandbox::ShowBanner(m_state->Id(), Rect());
}

void BannerView::Hide() {
    if (!m_state->Id()) return;
    m_hidden = true;
    ads::Sandbox::HideBanner(m_state->Id());
}

float BannerView::GetHeightInPixels() const {
    return float(std::lround(m_size.Height * ads::Sandbox::Config().DensityScale));
}

float BannerView::GetWidthInPixels() const {
    const auto& c = ads::Sandbox::Config();
    // Width was rounded to whole units: 1080 px at scale 2.625 gives 411, which would scale back
    // to 1079.
    if (m_size.FullWidth) return float(c.ScreenWidth);
    return float(std::lround(m_size.Width * c.DensityScale));
}

AdSize BannerView::Size() const {
    return m_size;
}

bool BannerView::IsVisible() const {
    auto info = ads::Sandbox::Find(m_state->Id());
    return info && info->Visible;
}

ads::BannerRect BannerView::Rect() const {
    const auto& c = ads::Sandbox::Config();
    const int w = int(GetWidthInPixels());
    const int h = int(GetHeightInPixels());
    // y grows downwards, so a 131 px strip at the bottom of a 1920 px window starts at 1789.
    const int y = m_position == AdPosition::Bottom ? c.ScreenHeight - h : 0;
    return {(c.ScreenWidth - w) / 2, y, w, h};
}

} // namespace bl::svc::ads1
