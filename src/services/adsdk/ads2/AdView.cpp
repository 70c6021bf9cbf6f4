/*
 * Places a loaded banner across the full window width, against the top or bottom edge.
 */
#include "services/adsdk/ads2/AdView.h"

#include <cmath>

#include "services/adsdk/Sandbox.h"

namespace bl::svc::ads2 {

namespace {
constexpr int kStandardHeight = 50; // density-independent units
}

AdView::AdView(std::string placementId, AdViewSize)
    : SecondNetworkAd(ads::AdKind::Banner, std::move(placementId)) {}

bool AdView::IsValid() const {
    auto s = CurrentState();
    // Showing counts too, so Show can be called again with another position.
    return s == ads::AdState::Loaded || s == ads::AdState::Showing;
}

bool AdView::Show(AdPosition position) {
    if (!IsValid()) return false;
    const auto& c = ads::Sandbox::Config();
    const int h = int(HeightInPixels());
    ads::Sandbox::ShowBanner(SandboxId(),
                             {0, position == AdPosition::Bottom ? c.ScreenHeight - h : 0, c.ScreenWidth, h});
    return true;
}

float AdView::HeightInPixels() const {
    // At a density scale of 2.625, 50 * 2.625 = 131.25 rounds to 131 pixels.
    return float(std::lround(kStandardHeight * ads::Sandbox::Config().DensityScale));
}

} // namespace bl::svc::ads2
