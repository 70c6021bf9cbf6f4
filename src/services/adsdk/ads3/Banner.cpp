/*
 * Keeps one current banner placement in the state shared with Advertisement and passes its show,
 * move and hide requests to the sandbox. A request made while the network is starting is only
 * recorded; Advertisement::Initialize repeats it on completion.
 */
#include "services/adsdk/ads3/Banner.h"

#include <cmath>

#include <spdlog/fmt/fmt.h>

#include "services/adsdk/ads3/ThirdNetworkState.h"

namespace bl::svc::ads3 {

using namespace detail;

namespace {
constexpr int kWidth = 320; // density-independent units
constexpr int kHeight = 50;

// On a 1080 x 1920 screen at scale 2, the bottom banner is 640 x 100 at x = (1080 - 640) / 2 =
// 220, y = 1820.
ads::BannerRect RectFor(BannerPosition position) {
    const auto& c = ads::Sandbox::Config();
    const int w = int(std::lround(kWidth * c.DensityScale));
    const int h = int(std::lround(kHeight * c.DensityScale));
    const int y = position == BannerPosition::BottomCenter ? c.ScreenHeight - h : 0;
    return {(c.ScreenWidth - w) / 2, y, w, h};
}

ads::AdId CurrentBannerId() {
    auto& s = S();
    if (s.BannerPlacement.empty()) return 0;
    auto it = s.Placements.find(s.BannerPlacement);
    return it == s.Placements.end() || !it->second.Link ? 0 : it->second.Link->Id();
}
} // namespace

void Banner::SetPosition(BannerPosition position) {
    // Stored even when no banner is visible, for the next Show to use.
    S().Position = position;
    if (IsVisible()) ads::Sandbox::ShowBanner(CurrentBannerId(), RectFor(position));
}

void Banner::Show(const std::string& placementId) {
    auto& s = S();
    // Must come before the assignments below: Hide finds the old banner through BannerPlacement
    // and clears BannerWanted.
    if (s.BannerPlacement != placementId) Hide();
    s.BannerPlacement = placementId;
    s.BannerWanted = true;
    if (s.Initializing) return; // shown once the network has started
    Placement* p = s.Initialized ? Get(placementId) : nullptr;
    if (!p || p->Kind != ads::AdKind::Banner) {
        PostError(!s.Initialized ? fmt::format("banner {} before initialisation", placementId)
                  : !p           ? fmt::format("placement {} does not exist", placementId)
                                 : fmt::format("placement {} is not a banner", placementId));
        PostFinished(placementId, ShowResult::Failed);
        s.BannerWanted = false;
        return;
    }
    auto state = p->Link->CurrentState();
    if (state == ads::AdState::Idle || state == ads::AdState::Failed) ads::Sandbox::Load(p->Link->Id());
    ads::Sandbox::ShowBanner(p->Link->Id(), RectFor(s.Position));
}

void Banner::Hide(bool destroy) {
    auto& s = S();
    s.BannerWanted = false;
    ads::AdId id = CurrentBannerId();
    if (!id) return;
    ads::Sandbox::HideBanner(id);
    // The nonzero id above proves that this entry and its Link exist.
    if (destroy) s.Placements[s.BannerPlacement].Link->Release();
}

bool Banner::IsVisible() {
    auto info = ads::Sandbox::Find(CurrentBannerId());
    return info && info->Visible;
}

} // namespace bl::svc::ads3
